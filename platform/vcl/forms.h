#pragma once
// Forms, data modules, the application object, application events and the screen.
//
// Creating: forms and data modules are created with vcl::Create<T>(owner, ...), which runs the
// constructor, then OnCreate (a failure there goes to Application().HandleException), then shows a form
// whose VisibleOnCreate is set (its OnShow runs inside the creation, as a form marked visible in its
// resource is shown while it is created). Free them with Free() so that OnDestroy runs.
//
// Modal forms: ShowModal raises the application's modal-begin event, shows the form, hands it to the
// modal driver that the embedding host installs (SetModalDriver) until ModalResult is set, closes it
// and raises modal-end. Without a driver, or when the driver returns with no result, the result is
// mrCancel. While a modal form is up, user actions on other forms are refused.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/controls.h"

namespace vcl {

class TMainMenu;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum class TPosition {
    poDesigned,
    poDefault,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

class TCustomForm : public TWinControl {
    VCL_CLASS(TCustomForm, TWinControl)
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    bool KeyPreview = false;
    bool VisibleOnCreate = false; // shown by Create<T>() after OnCreate, as a form designed visible
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TPosition Position = TPosition::poDesigned;
    TMainMenu* Menu = nullptr;

    // Shows the form; an exception in OnShow goes to Application().HandleException and Show returns.
    void SetVisible(bool visible) override;
    // Runs OnCloseQuery and OnClose (action caHide by default) and then hides, frees later (caFree)
    // or does nothing (caNone); for a modal form it only sets ModalResult to mrCancel.
    void Close();
    TModalResult ShowModal();
    // Frees the form from the next Application().ProcessMessages().
    void Release() { QueueRelease(this); }

    bool Modal() const { return modal_; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }

    TWinControl* ActiveControl() const { return activeControl_; }
    // Gives `control` the focus (OnExit of the previous control, OnEnter of the new one).
    // EInvalidOperation when it cannot take the focus.
    void SetActiveControl(TWinControl* control);

    // A key typed by a person: the form sees it first when KeyPreview is set (OnKeyPress), then the
    // active control, unless a handler consumed it (set it to 0). Returns the key as the handlers left
    // it (0 when consumed), for the screen to carry out.
    char UserKeyPress(char key);

    // Runs OnCreate and, for VisibleOnCreate, shows the form. Called by Create<T>().
    virtual void AfterConstruction();

protected:
    void BeforeDestruction() override;
    void Notification(TComponent* component, TOperation operation) override;
    int frameWidth() const override;
    int frameHeight() const override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);

private:
    friend class TWinControl;
    void defocusControl(TControl* control);
    TWinControl* activeControl_ = nullptr;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
};

class TForm : public TCustomForm {
    VCL_CLASS(TForm, TCustomForm)
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

class TDataModule : public TComponent {
    VCL_CLASS(TDataModule, TComponent)
    explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    // Runs OnCreate (a failure goes to Application().HandleException). Called by Create<T>().
    virtual void AfterConstruction();

protected:
    void BeforeDestruction() override;
};

// Creates a form or data module as the runtime does: constructor, then AfterConstruction.
template <class T, class... Args> T* Create(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->AfterConstruction();
    return object;
}

// The host's driver for modal forms: acts on the form until its ModalResult is set.
using TModalDriver = std::function<void(TCustomForm& form)>;
// Installs a driver and returns the one it replaces.
TModalDriver SetModalDriver(TModalDriver driver);

using TExceptionEvent = std::function<void(TObject* Sender, const rtl::Exception* E)>;
using THelpEvent = std::function<bool(const std::string& helpFile, int context)>;

class TApplicationEvents;

class TApplication : public TComponent {
    VCL_CLASS(TApplication, TComponent)
    TApplication();

    std::string Title;
    std::string HelpFile;
    bool UpdateFormatSettings = true;
    TCustomForm* MainForm = nullptr;

    const std::string& Hint() const { return hint_; }
    // Raises OnHint when the hint changes.
    void SetHint(const std::string& hint);

    TNotifyEvent OnHint;
    // The installed exception handler; assign to install, assign the saved value back to restore.
    TExceptionEvent OnException;
    TNotifyEvent OnModalBegin;
    TNotifyEvent OnModalEnd;
    // Shows help (the embedding host's help viewer); without one the request is only recorded.
    THelpEvent OnHelp;

    // Call from inside a catch block: EAbort is silent; otherwise OnException gets the failure (nullptr
    // when the thrown object is not an exception), or ShowException shows it when none is installed.
    // A failure inside the handler itself is shown by ShowException, never thrown back.
    void HandleException(TObject* Sender);
    // The default display: a message box with the message (a period added after a final letter).
    void ShowException(const rtl::Exception* E);

    // Message box titled `caption` (the application's title when empty): the dialog service's answer.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags = 0);

    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    void ResetTerminated() { terminated_ = false; }

    // Runs what is pending: forms and components released with Release().
    void ProcessMessages();

    // Shows the help topic `context` of HelpFile; false when there is no help file.
    bool HelpContext(int context);
    int LastHelpContext() const { return lastHelpContext_; }

    // Raised by every modal form and dialog.
    void ModalStarted();
    void ModalFinished();

private:
    friend class TApplicationEvents;
    std::string hint_;
    bool terminated_ = false;
    int lastHelpContext_ = 0;
    std::vector<TApplicationEvents*> events_;
};

// The one application object of the process, shared by the host and the program.
TApplication& Application();

// A component that receives the application's modal events (and its hint changes).
class TApplicationEvents : public TComponent {
    VCL_CLASS(TApplicationEvents, TComponent)
    explicit TApplicationEvents(TComponent* AOwner);
    ~TApplicationEvents() override;
    TNotifyEvent OnModalBegin;
    TNotifyEvent OnModalEnd;
    TNotifyEvent OnHint;
};

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c) { cursor_ = c; }
    HCURSOR Cursors(int index) const;
    void SetCursors(int index, HCURSOR cursor);

    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const { return forms_.at(static_cast<size_t>(index)); }
    // The modal form on top, or nullptr.
    TCustomForm* TopModalForm() const { return modal_.empty() ? nullptr : modal_.back(); }

private:
    friend class TCustomForm;
    TCursor cursor_ = crDefault;
    std::vector<std::pair<int, HCURSOR>> cursors_;
    std::vector<TCustomForm*> forms_;
    std::vector<TCustomForm*> modal_;
};

TScreen& Screen();

} // namespace vcl
