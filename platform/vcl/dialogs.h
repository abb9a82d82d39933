#pragma once
// The dialog service: message boxes, message dialogs, ShowMessage, save and colour dialogs.
//
// There is no screen: every dialog is recorded (DialogHistory) and answered by whoever embeds the
// program through the installed answerer (SetDialogAnswerer). Without an answerer a message box or
// message dialog takes its default button and a save or colour dialog is cancelled. Every dialog
// raises the application's modal-begin and modal-end events.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/vcl/classes.h"
#include "platform/vcl/graphics.h"

namespace vcl {

// Message box flags and results, with the runtime's values.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum TMsgDlgType;

enum class TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using enum TMsgDlgBtn;

class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons)
            bits_ |= 1u << static_cast<unsigned>(b);
    }
    bool Contains(TMsgDlgBtn b) const { return (bits_ & (1u << static_cast<unsigned>(b))) != 0; }
    bool Empty() const { return bits_ == 0; }

private:
    unsigned bits_ = 0;
};

enum class TDialogKind { MessageBox, MessageDialog, ShowMessage, SaveDialog, ColorDialog };

// What a dialog asks. Buttons are named "OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore",
// "All", "NoToAll", "YesToAll", "Help", "Close".
struct TDialogRequest {
    TDialogKind Kind = TDialogKind::MessageBox;
    std::string Title;
    std::string Text;
    unsigned Flags = 0;               // message box flags
    TMsgDlgType DlgType = mtCustom;   // message dialogs
    std::string Icon;                 // "error", "warning", "information", "question" or empty
    std::vector<std::string> Buttons; // in the order shown
    std::string DefaultButton;
    int HelpContext = 0;
    // Save dialogs.
    std::string DefaultExt;
    std::string Filter;
    std::string FileName;
    std::string InitialDir;
    // Colour dialogs.
    TColor Color = clBlack;
};

// The answer: the button pressed ("OK" or "Cancel" for save and colour dialogs) and, for those, the
// chosen file name or colour.
struct TDialogAnswer {
    std::string Button;
    std::string FileName;
    TColor Color = clBlack;
};

using TDialogAnswerer = std::function<TDialogAnswer(const TDialogRequest&)>;
// Installs an answerer and returns the one it replaces.
TDialogAnswerer SetDialogAnswerer(TDialogAnswerer answerer);

// Every dialog shown since the start (or the last ClearDialogHistory), with the answer's button.
struct TDialogRecord {
    TDialogRequest Request;
    std::string Answer;
};
const std::vector<TDialogRecord>& DialogHistory();
void ClearDialogHistory();

// A message box: the result is IDOK, IDCANCEL, IDYES, ...
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
// A message dialog titled after its kind ("Advertencia", "Error", "Información", "Confirmación"; a
// custom one by the application's title): the result is mrOk, mrYes, ...
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// An OK message box titled with the application's title.
void ShowMessage(const std::string& msg);

class TSaveDialog : public TComponent {
    VCL_CLASS(TSaveDialog, TComponent)
    explicit TSaveDialog(TComponent* AOwner) : TComponent(AOwner) {}
    std::string Title;
    std::string DefaultExt;
    std::string Filter; // "Description|*.ext|..."
    int FilterIndex = 1;
    std::string FileName;
    std::string InitialDir;
    // True when a file name was confirmed (then in FileName, with DefaultExt added when it has none).
    bool Execute();
};

class TColorDialog : public TComponent {
    VCL_CLASS(TColorDialog, TComponent)
    explicit TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}
    TColor Color = clBlack;
    // True when a colour was chosen (then in Color).
    bool Execute();
};

} // namespace vcl
