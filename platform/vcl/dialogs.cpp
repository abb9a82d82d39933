/*
 * Turns each kind of dialog into a TDialogRequest and passes it through runDialog, which gets the
 * answer and keeps the record. The public functions then translate the answered button name into a
 * numeric result, or copy the chosen file name or colour into the dialog object. The installed
 * answerer and the history are process-wide and have no locking, so calls must not overlap between
 * threads.
 */
#include "platform/vcl/dialogs.h"

#include <algorithm>

#include "platform/vcl/forms.h"

namespace vcl {

namespace {

// A function-local static is built on first use, so it is ready even for code that runs during
// static initialisation.
TDialogAnswerer& answerer() {
    static TDialogAnswerer a;
    return a;
}

std::vector<TDialogRecord>& history() {
    static std::vector<TDialogRecord> h;
    return h;
}

// Runs one dialog: records it, raises the modal events and asks the answerer. An answer that is not
// one of the dialog's buttons counts as its default button.
TDialogAnswer runDialog(const TDialogRequest& request) {
    Application().ModalStarted();
    TDialogAnswer answer;
    try {
        if (answerer()) {
            // Runs a copy, so an answerer that calls SetDialogAnswerer does not destroy the
            // function being executed.
            TDialogAnswerer a = answerer();
            answer = a(request);
        } else {
            answer.Button = request.DefaultButton;
        }
    } catch (...) {
        // The modal count must be brought back down on failure too, or modal-end would not be
        // raised later. A dialog whose answerer throws leaves no record.
        Application().ModalFinished();
        throw;
    }
    Application().ModalFinished();
    // After this check callers can rely on the button being one of those in the request, provided
    // DefaultButton is one too.
    if (std::find(request.Buttons.begin(), request.Buttons.end(), answer.Button) == request.Buttons.end())
        answer.Button = request.DefaultButton;
    // Recorded once answered, so a dialog opened from inside the answerer comes earlier in the
    // history than the one that caused it.
    history().push_back(TDialogRecord{request, answer.Button});
    return answer;
}

std::string iconName(unsigned flags) {
    // Bits 4 to 7 select the icon: flags 0x124 give 0x20, a question.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return "error";
    case MB_ICONQUESTION:
        return "question";
    case MB_ICONWARNING:
        return "warning";
    case MB_ICONINFORMATION:
        return "information";
    default:
        return "";
    }
}

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* name;
    int result;
};

// The table's order is also the order in which MessageDlg lists its buttons, whatever order the
// caller gave.
const ButtonInfo kButtons[] = {
    {mbYes, "Yes", mrYes},
    {mbNo, "No", mrNo},
    {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel},
    {mbAbort, "Abort", mrAbort},
    {mbRetry, "Retry", mrRetry},
    {mbIgnore, "Ignore", mrIgnore},
    {mbAll, "All", mrAll},
    {mbNoToAll, "NoToAll", mrNoToAll},
    {mbYesToAll, "YesToAll", mrYesToAll},
    {mbHelp, "Help", mrNone},
    {mbClose, "Close", mrClose},
};

int resultOf(const std::string& name) {
    for (const auto& b : kButtons)
        if (name == b.name) return b.result;
    return mrNone;
}

} // namespace

TDialogAnswerer SetDialogAnswerer(TDialogAnswerer a) {
    // The old answerer is moved out first; the slot's content is unspecified until the next line
    // assigns it.
    TDialogAnswerer previous = std::move(answerer());
    answerer() = std::move(a);
    return previous;
}

const std::vector<TDialogRecord>& DialogHistory() {
    return history();
}

void ClearDialogHistory() {
    history().clear();
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    TDialogRequest r;
    r.Kind = TDialogKind::MessageBox;
    r.Title = caption;
    r.Text = text;
    r.Flags = flags;
    r.Icon = iconName(flags);
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        r.Buttons = {"OK", "Cancel"};
        break;
    case MB_ABORTRETRYIGNORE:
        r.Buttons = {"Abort", "Retry", "Ignore"};
        break;
    case MB_YESNOCANCEL:
        r.Buttons = {"Yes", "No", "Cancel"};
        break;
    case MB_YESNO:
        r.Buttons = {"Yes", "No"};
        break;
    case MB_RETRYCANCEL:
        r.Buttons = {"Retry", "Cancel"};
        break;
    default:
        r.Buttons = {"OK"};
        break;
    }
    // Bits 8 to 11 hold the zero-based default button. Flags 0x124 offer Yes and No with index 1,
    // so No; with 0x204 the index 2 is past the end and falls back to Yes.
    size_t def = (flags & 0xF00) >> 8;
    r.DefaultButton = r.Buttons[def < r.Buttons.size() ? def : 0];
    TDialogAnswer a = runDialog(r);
    static const std::pair<const char*, int> ids[] = {
        {"OK", IDOK},         {"Cancel", IDCANCEL}, {"Abort", IDABORT}, {"Retry", IDRETRY},
        {"Ignore", IDIGNORE}, {"Yes", IDYES},       {"No", IDNO}};
    for (const auto& [name, id] : ids)
        if (a.Button == name) return id;
    // Not reached in practice: runDialog returns one of r.Buttons, and each name used above has an
    // entry in ids.
    return IDOK;
}

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    TDialogRequest r;
    r.Kind = TDialogKind::MessageDialog;
    r.Text = msg;
    r.DlgType = type;
    r.HelpContext = helpContext;
    switch (type) {
    case mtWarning:
        r.Title = "Advertencia";
        r.Icon = "warning";
        break;
    case mtError:
        r.Title = "Error";
        r.Icon = "error";
        break;
    case mtInformation:
        r.Title = "Información";
        r.Icon = "information";
        break;
    case mtConfirmation:
        r.Title = "Confirmación";
        r.Icon = "question";
        break;
    case mtCustom:
        r.Title = Application().Title;
        break;
    }
    // Guarantees at least one button, which the front() call below depends on.
    if (buttons.Empty()) buttons = {mbOK};
    for (const auto& b : kButtons)
        if (buttons.Contains(b.button)) r.Buttons.push_back(b.name);
    // The runtime's default button: OK, else Yes, else Retry, else the first.
    if (buttons.Contains(mbOK))
        r.DefaultButton = "OK";
    else if (buttons.Contains(mbYes))
        r.DefaultButton = "Yes";
    else if (buttons.Contains(mbRetry))
        r.DefaultButton = "Retry";
    else
        r.DefaultButton = r.Buttons.front();
    // Help maps to mrNone, so a caller that loops on the result must expect 0.
    return resultOf(runDialog(r).Button);
}

void ShowMessage(const std::string& msg) {
    TDialogRequest r;
    r.Kind = TDialogKind::ShowMessage;
    r.Title = Application().Title;
    r.Text = msg;
    r.Buttons = {"OK"};
    r.DefaultButton = "OK";
    runDialog(r);
}

bool TSaveDialog::Execute() {
    TDialogRequest r;
    r.Kind = TDialogKind::SaveDialog;
    r.Title = Title;
    r.DefaultExt = DefaultExt;
    r.Filter = Filter;
    r.FileName = FileName;
    r.InitialDir = InitialDir;
    r.Buttons = {"OK", "Cancel"};
    // With no answerer the dialog cancels; with one, an unrecognised button counts as OK, though
    // an empty file name still makes Execute return false.
    r.DefaultButton = answerer() ? "OK" : "Cancel";
    TDialogAnswer a = runDialog(r);
    if (a.Button != "OK" || a.FileName.empty()) return false;
    std::string name = a.FileName;
    // Only the last path component is searched for a dot. With DefaultExt "txt", "/data.v1/report"
    // becomes "/data.v1/report.txt", while "/data/report.csv" is kept.
    size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!DefaultExt.empty() && base.find('.') == std::string::npos) name += "." + DefaultExt;
    FileName = name;
    return true;
}

bool TColorDialog::Execute() {
    TDialogRequest r;
    r.Kind = TDialogKind::ColorDialog;
    r.Title = "Color";
    r.Color = Color;
    r.Buttons = {"OK", "Cancel"};
    // As in the save dialog, the default depends on whether anyone is there to answer. Color is
    // left untouched unless the answer is OK.
    r.DefaultButton = answerer() ? "OK" : "Cancel";
    TDialogAnswer a = runDialog(r);
    if (a.Button != "OK") return false;
    Color = a.Color;
    return true;
}

} // namespace vcl
