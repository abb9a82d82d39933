#pragma once
// A scripted (or interactive) session on a program's form: the actions of a person at the screen,
// the answers to the program's dialogs and modal forms, and what the program shows.
//
// Actions, one per line ("#" starts a comment):
//   set NAME TEXT          type TEXT into an edit (or an editable combo box)
//   pick NAME TEXT         answer a date picker with TEXT (a date, or Unknown) and click it
//   choose NAME ITEM       pick the entry ITEM of a combo box or radio group
//   check NAME on|off      check or uncheck a check box (on also checks a radio button)
//   click NAME             click a button, radio button, check box, image, label or menu item
//   qbe FIELD OP VALUE     add a condition to the form's selection control
//   qbe-order FIELD [DESC] add an ordering
//   qbe-run                open the selection
//   qbe-clear              forget the conditions and orderings
//   answer BUTTON          the answer to the next dialog (a button, a file name for a save dialog, a
//                          colour for a colour dialog); without one a dialog takes its default button
//   expect TEXT            fail unless a message shown so far contains TEXT
//   export pdf|rtf|bmp     export the preview shown last
//   controls               list the form's controls ("control: NAME | CAPTION | CLASS | activo|inactivo |
//                          visible|oculto | VALUE [| CHOICES]")
//   help                   list the actions ("action: USAGE | WHAT")
// Output: "message: TITLE | TEXT" for every dialog, "wrote: PATH" for every file handed over,
// "help: FILE | CONTEXT" for every help request.
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/handover.h"

namespace host {

class ScriptSession {
public:
    ScriptSession(std::ostream& out, std::ostream& err);
    ~ScriptSession(); // restores the answerer, modal driver, file receiver and help viewer it replaced
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    // Runs the actions read from `in` on `form`. A script stops at the first failing action; an
    // interactive session (prompting on `err`) reports it and goes on. True when nothing failed and no
    // answer was left unused.
    bool Run(std::istream& in, vcl::TCustomForm& form, bool interactive);
    // Runs one action line on `form`; throws std::runtime_error with a clear message when it fails.
    void Execute(const std::string& line, vcl::TCustomForm& form);
    // The session did not start (the program refused it or showed an error while it opened): Run
    // performs no action of the script from here on, only its expectations, and says once why.
    void StopActions(const std::string& why) { stopped_ = why; }
    bool ActionsStopped() const { return !stopped_.empty(); }
    // An error shown through the host's error display.
    void NoteError(const std::string& kind, const std::string& title, const std::string& message);
    // Every message shown so far, as printed.
    const std::vector<std::string>& Messages() const { return messages_; }
    // The first failure, "" when none.
    const std::string& Failure() const { return failure_; }
    // Whether the program showed an error: an error dialog or the host's error display.
    bool ErrorShown() const { return errorShown_; }
    // Runs after every action (on screen: the window is repainted between the actions).
    std::function<void()> AfterAction;
    // In an interactive session, reads the next line after showing the prompt (a line editor on a
    // terminal); false at the end of the input. Unset: the prompt goes to the error stream and the
    // line is read from the input.
    std::function<bool(const std::string& prompt, std::string& line)> ReadLine;

private:
    vcl::TDialogAnswer answer(const vcl::TDialogRequest& request);
    void driveModal(vcl::TCustomForm& form);
    bool runLines(std::istream& in, vcl::TCustomForm& form, bool interactive,
                  const std::function<bool()>& done);
    void fail(const std::string& message);

    std::ostream& out_;
    std::ostream& err_;
    std::istream* in_ = nullptr;
    bool interactive_ = false;
    int lineNo_ = 0;
    std::deque<std::string> answers_;
    std::vector<std::string> messages_;
    std::vector<std::string> raw_; // the texts of messages_, unchanged
    std::string failure_;
    std::string pendingFailure_; // raised inside a dialog, reported after the action
    bool errorShown_ = false;
    std::string stopped_;      // why no action runs, "" while they do
    bool stopSaid_ = false;
    bool introSaid_ = false;
    vcl::TDialogAnswerer oldAnswerer_;
    vcl::TModalDriver oldDriver_;
    vcl::TFileReceiver oldReceiver_;
    vcl::THelpEvent oldHelp_;
};

} // namespace host
