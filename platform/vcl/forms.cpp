/*
 * Runs the life of forms and data modules, and the application and screen objects they share.
 * Forms enter the screen's list in their constructor and leave it in their destructor; ShowModal
 * also puts them on the modal stack while it runs. Exceptions from most lifecycle events end in
 * TApplication::HandleException, which passes them to the installed handler or to a message box.
 * That box is itself a dialog and takes part in the same modal counting as forms.
 */
#include "platform/vcl/forms.h"

#include <algorithm>
#include <new>

#include "platform/vcl/dialogs.h"
#include "platform/vcl/menus.h"

namespace vcl {

namespace {

TModalDriver& modalDriver() {
    static TModalDriver driver;
    return driver;
}

// Nesting depth shared by modal forms and dialogs; ModalStarted and ModalFinished are its only
// users.
int& modalLevel() {
    static int level = 0;
    return level;
}

} // namespace

TModalDriver SetModalDriver(TModalDriver driver) {
    TModalDriver previous = std::move(modalDriver());
    modalDriver() = std::move(driver);
    return previous;
}

// ---- TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // Calls the base version directly, so that hiding a form under construction raises no OnHide.
    TControl::SetVisible(false);
    Screen().forms_.push_back(this);
}

TCustomForm::~TCustomForm() {
    auto& forms = Screen().forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    auto& modal = Screen().modal_;
    modal.erase(std::remove(modal.begin(), modal.end(), this), modal.end());
    // MainForm is a plain pointer that Close compares against, so it must not outlive the form.
    if (Application().MainForm == this) Application().MainForm = nullptr;
}

void TCustomForm::AfterConstruction() {
    try {
        if (OnCreate) OnCreate(this);
    } catch (...) {
        // The failure is reported and not passed on, so Create still returns the form and
        // VisibleOnCreate is still honoured.
        Application().HandleException(this);
    }
    if (VisibleOnCreate) Show();
}

void TCustomForm::BeforeDestruction() {
    try {
        if (OnDestroy) OnDestroy(this);
    } catch (...) {
        // Swallowed after reporting, so a failing OnDestroy does not stop the destruction under
        // way.
        Application().HandleException(this);
    }
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::Remove) {
        if (activeControl_ && static_cast<TComponent*>(activeControl_) == component) activeControl_ = nullptr;
        if (Menu && static_cast<TComponent*>(Menu) == component) Menu = nullptr;
    }
    TWinControl::Notification(component, operation);
}

int TCustomForm::frameWidth() const {
    return BorderStyle == TFormBorderStyle::bsNone ? 0 : 16;
}

int TCustomForm::frameHeight() const {
    return BorderStyle == TFormBorderStyle::bsNone ? 0 : 39;
}

void TCustomForm::SetVisible(bool visible) {
    if (visible == Visible()) return;
    // The state changes before the event, so OnShow and OnHide already see the new Visible value.
    TControl::SetVisible(visible);
    try {
        if (visible)
            DoShow();
        else
            DoHide();
    } catch (...) {
        Application().HandleException(this);
    }
    // Visible is tested again because OnShow may have hidden the form.
    if (IWidgetSet* screen = WidgetSet(); screen && visible && Visible()) screen->FormShown(*this);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
    // Only the result is set here; ShowModal runs OnCloseQuery and OnClose itself once the driver
    // returns.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return;
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    switch (action) {
    case TCloseAction::caNone:
        return;
    case TCloseAction::caMinimize:
        return;
    case TCloseAction::caHide:
        // Closing the main form sets the terminated flag and leaves the form visible.
        if (Application().MainForm == this)
            Application().Terminate();
        else
            Hide();
        return;
    case TCloseAction::caFree:
        if (Application().MainForm == this)
            Application().Terminate();
        else
            Release();
        return;
    }
}

TModalResult TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || modal_) throw rtl::EInvalidOperation("No se puede mostrar como modal una ventana visible");
    Application().ModalStarted();
    modal_ = true;
    modalResult_ = mrNone;
    // Pushed before Show, so TopModalForm already returns this form inside OnShow.
    Screen().modal_.push_back(this);
    // Undoes the setup on both the normal and the throwing path; each ModalStarted needs its
    // ModalFinished.
    auto finish = [this] {
        auto& modal = Screen().modal_;
        modal.erase(std::remove(modal.begin(), modal.end(), this), modal.end());
        modal_ = false;
        Application().ModalFinished();
    };
    try {
        Show();
        // A result set during OnShow skips the driver altogether.
        if (modalResult_ == mrNone && modalDriver()) {
            // The copy keeps the running driver alive if it installs another one.
            TModalDriver driver = modalDriver();
            driver(*this);
        }
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        // Closing a modal form: OnCloseQuery, then OnClose with the action caHide.
        try {
            bool canClose = true;
            if (OnCloseQuery) OnCloseQuery(this, canClose);
            TCloseAction action = TCloseAction::caHide;
            if (canClose) DoClose(action);
            // The deferred release matters here: Hide, finish and the return below still use this
            // object.
            if (action == TCloseAction::caFree) Release();
        } catch (...) {
            Application().HandleException(this);
        }
        Hide();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return modalResult_;
}

// Passing nullptr clears the focus and raises only the old control's OnExit. A control must be
// inside this form and able to take the focus, otherwise nothing changes and the call throws.
void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control == activeControl_) return;
    if (control && (control == this || !ContainsControl(control) || !control->CanFocus()))
        throw rtl::EInvalidOperation("No se puede enfocar una ventana desactivada o invisible");
    TWinControl* old = activeControl_;
    // Assigned before the events, so OnExit and OnEnter handlers both see the new active control.
    activeControl_ = control;
    PeerChanged(TPeerChange::Focus);
    if (old && old->OnExit) old->OnExit(old);
    if (control && control->OnEnter) control->OnEnter(control);
}

void TCustomForm::defocusControl(TControl* control) {
    // Climbs from the active control through its parents, so passing a panel also drops the focus
    // of an edit inside it. No OnExit is raised.
    for (TControl* c = activeControl_; c; c = c->Parent())
        if (c == control) {
            activeControl_ = nullptr;
            return;
        }
}

char TCustomForm::UserKeyPress(char key) {
    CheckUserAction("escribir en");
    char k = key;
    // Both steps work on the same k by reference: a form handler that sets it to 0 keeps the key
    // from the active control, and one that changes it passes on the changed key.
    dispatchUserAction([this, &k] {
        if (KeyPreview) KeyPress(k);
        if (k != 0 && activeControl_) activeControl_->KeyPress(k);
    });
    return k;
}

// ---- TDataModule

void TDataModule::AfterConstruction() {
    try {
        if (OnCreate) OnCreate(this);
    } catch (...) {
        Application().HandleException(this);
    }
}

void TDataModule::BeforeDestruction() {
    try {
        if (OnDestroy) OnDestroy(this);
    } catch (...) {
        Application().HandleException(this);
    }
}

// ---- TApplication

TApplication::TApplication() : TComponent(nullptr) {}

TApplication& Application() {
    // Never destroyed: the program's libraries may be unloaded before the process ends.
    static TApplication* app = new TApplication();
    return *app;
}

void TApplication::SetHint(const std::string& hint) {
    if (hint == hint_) return;
    hint_ = hint;
    if (OnHint) OnHint(this);
    // Loops over a copy, since a handler that creates a TApplicationEvents adds to events_ and
    // could invalidate the iterators.
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_))
        if (e->OnHint) e->OnHint(this);
}

namespace {

// Calls `deliver` with the exception being handled, as an rtl::Exception where it is one.
template <class F> void withCurrentException(F&& deliver) {
    try {
        // Rethrows the exception in flight to sort it by type; with none in flight this would end
        // the process. The bad_alloc clause has to precede std::exception, its base class.
        throw;
    } catch (const rtl::Exception& e) {
        deliver(&e);
    } catch (const std::bad_alloc&) {
        rtl::EOutOfMemory e("Memoria insuficiente");
        deliver(&e);
    } catch (const std::exception& x) {
        rtl::Exception e(x.what());
        deliver(&e);
    } catch (...) {
        // Something other than an exception object was thrown, so there is no message to hand
        // over.
        deliver(static_cast<const rtl::Exception*>(nullptr));
    }
}

} // namespace

void TApplication::HandleException(TObject* Sender) {
    // Without a current exception there is nothing to report, and the rethrow in
    // withCurrentException would terminate.
    if (!std::current_exception()) return;
    withCurrentException([&](const rtl::Exception* e) {
        if (e && e->InheritsFrom("EAbort")) return;
        if (!OnException) {
            ShowException(e);
            return;
        }
        try {
            // Copied so that a handler may replace or clear OnException while it runs.
            TExceptionEvent handler = OnException;
            handler(Sender, e);
        } catch (...) {
            // Within this catch block the current exception is the handler's own, so the inner
            // call reports that one and not the original.
            withCurrentException([&](const rtl::Exception* inner) {
                if (!inner || !inner->InheritsFrom("EAbort")) ShowException(inner);
            });
        }
    });
}

void TApplication::ShowException(const rtl::Exception* E) {
    std::string msg = E ? E->Message() : std::string("Error desconocido");
    // Compares byte values: "Error 5" gains a period because '5' sorts above '.', while a message
    // ending in '.', '!' or ')' stays as it is. The unsigned casts make the bytes of accented
    // UTF-8 letters count as high values.
    if (!msg.empty() && static_cast<unsigned char>(msg.back()) > static_cast<unsigned char>('.')) msg += '.';
    try {
        MessageBox(msg, Title, MB_OK | MB_ICONSTOP);
    } catch (...) {
        // The display itself failed: nothing more can be shown.
    }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return vcl::MessageBox(text, caption.empty() ? Title : caption, flags);
}

void TApplication::ProcessMessages() {
    ProcessReleases();
}

bool TApplication::HelpContext(int context) {
    // Stored before the checks, so LastHelpContext reports the request even when no help file is
    // set.
    lastHelpContext_ = context;
    if (HelpFile.empty()) return false;
    if (OnHelp) return OnHelp(HelpFile, context);
    return true;
}

void TApplication::ModalStarted() {
    // Only the outermost level raises the event. A message box over a modal form takes the depth
    // from 1 to 2 and back, so listeners get one begin and one end.
    if (++modalLevel() != 1) return;
    if (OnModalBegin) OnModalBegin(this);
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_))
        if (e->OnModalBegin) e->OnModalBegin(this);
}

void TApplication::ModalFinished() {
    // A surplus call is ignored, which keeps the depth from going negative.
    if (modalLevel() == 0) return;
    if (--modalLevel() != 0) return;
    if (OnModalEnd) OnModalEnd(this);
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_))
        if (e->OnModalEnd) e->OnModalEnd(this);
}

// ---- TApplicationEvents

TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner) {
    Application().events_.push_back(this);
}

TApplicationEvents::~TApplicationEvents() {
    // Leaving the list on destruction keeps later hint and modal events from reaching a dead
    // object.
    auto& list = Application().events_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// ---- TScreen

TScreen& Screen() {
    // Never destroyed, so form destructors that run late in the process can still reach the lists.
    static TScreen* screen = new TScreen();
    return *screen;
}

HCURSOR TScreen::Cursors(int index) const {
    for (const auto& [i, c] : cursors_)
        if (i == index) return c;
    // An index with no registered cursor yields 0.
    return 0;
}

void TScreen::SetCursors(int index, HCURSOR cursor) {
    // An existing index is overwritten in place, so the list holds each index once and Cursors
    // finds the latest value.
    for (auto& [i, c] : cursors_)
        if (i == index) {
            c = cursor;
            return;
        }
    cursors_.emplace_back(index, cursor);
}

} // namespace vcl
