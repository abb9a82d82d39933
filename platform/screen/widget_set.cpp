// The widget set: peers of every control, the input that comes back to the model, and the one place
// that registers the peers of every unit (registerScreen).
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <cstdlib>

#include "platform/screen/peer_base.h"
#include "platform/screen/preview_sink.h"
#include "platform/screen/screen.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

namespace screen {

// ---- conversions ---------------------------------------------------------------------------------

QString qs(const std::string& s) {
    // The length is passed explicitly, so a text with a zero byte inside is converted whole
    // instead of being cut there.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ss(const QString& s) {
    return s.toUtf8().toStdString();
}

// A lone "&" marks the accelerator and is dropped, while "&&" stands for one real "&": "&Save &&
// close" gives "Save & close". Scanning byte by byte is sound in UTF-8, where the byte of "&"
// never occurs inside a longer character.
QString withoutAccel(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return qs(out);
}

// An invalid QColor is the answer for colours that mean "whatever the desktop uses"; applyColor
// tests isValid() to tell them from a real colour.
QColor toQColor(vcl::TColor color) {
    switch (color) {
    case vcl::clBtnFace:
    case vcl::clWindow:
    case vcl::clDefault:
    case vcl::clNone:
        return {};
    default:
        break;
    }
    const vcl::TColor rgb = vcl::ColorToRGB(color);
    // The model keeps red in the lowest byte and blue in the third: 0xFF8000 becomes red 0, green
    // 128, blue 255.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The inverse packing of toQColor. Alpha is lost, and an invalid colour comes out as 0 (black), so
// the desktop colours do not survive a round trip.
vcl::TColor fromQColor(const QColor& c) {
    return static_cast<vcl::TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QFont toQFont(const vcl::TFont& font) {
    QFont f = QApplication::font();
    // The designed fonts of the other platform are not on a Linux desktop: the desktop's own sans
    // serif stands in for them, at the designed size.
    if (font.Name != "Tahoma" && font.Name != "MS Sans Serif" && !font.Name.empty()) f.setFamily(qs(font.Name));
    // setPointSize accepts only positive sizes; with 0 or less the size of the application's font
    // stays.
    if (font.Size > 0) f.setPointSize(font.Size);
    f.setBold(font.Bold());
    f.setItalic(font.Italic());
    f.setUnderline((font.Style & vcl::fsUnderline) != 0);
    f.setStrikeOut((font.Style & vcl::fsStrikeOut) != 0);
    return f;
}

// Gives a null pixmap for an empty bitmap or for data that no image reader accepts, so callers
// need no error handling of their own.
QPixmap toPixmap(const vcl::TBitmap& bitmap, int numGlyphs) {
    if (bitmap.Empty() || bitmap.Data.empty()) return {};
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bitmap.Data.data()),
                            static_cast<int>(bitmap.Data.size())))
        return {};
    // Glyphs lie side by side in one strip and the first is kept: a 64 pixel wide image with 4
    // glyphs gives its left 16 pixels. An image narrower than the glyph count stays whole, as the
    // division would give a width of 0.
    if (numGlyphs > 1 && image.width() >= numGlyphs) image = image.copy(0, 0, image.width() / numGlyphs, image.height());
    return QPixmap::fromImage(image);
}

// The barrier between the toolkit's event code and the model: exceptions must not unwind through
// Qt's event loop, so they end here. A refused action only beeps; anything else goes to the
// application's handler.
void userAction(const std::function<void()>& action) {
    try {
        action();
    } catch (const vcl::EUserActionRefused&) {
        QApplication::beep();
    } catch (...) {
        vcl::Application().HandleException(nullptr);
    }
}

// ---- peers ---------------------------------------------------------------------------------------

namespace {

// Finds the peer behind a widget that an event names. The ControlPeer constructor adds the entry
// and the destructor removes it; the map owns neither side.
QHash<const QObject*, ControlPeer*>& peersByWidget() {
    static QHash<const QObject*, ControlPeer*> map;
    return map;
}

PeerRegistry& registry() {
    static PeerRegistry r;
    return r;
}

vcl::TShiftState shiftOf(Qt::KeyboardModifiers m) {
    vcl::TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= vcl::ssShift;
    if (m & Qt::AltModifier) s |= vcl::ssAlt;
    if (m & Qt::ControlModifier) s |= vcl::ssCtrl;
    return s;
}

// The key as the model's key press sees it; 0 for keys it does not receive.
char modelKey(const QKeyEvent& e) {
    // These keys are matched by code because their text varies or is empty. Backtab also gives a
    // tab character; its direction travels in the shift state that keyPress sets.
    switch (e.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return '\t';
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return '\r';
    case Qt::Key_Escape:
        return '\x1B';
    case Qt::Key_Backspace:
        return '\b';
    default:
        break;
    }
    const QString t = e.text();
    // Printable ASCII only, 32 to 126. An accented letter gives 0, so keyPress leaves it to the
    // widget without asking the form.
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 127) return static_cast<char>(t[0].unicode());
    return 0;
}

// The button of `root` that Enter (default) or Escape (cancel) presses: the one marked so, else in a
// modal form the one that closes it with OK or Cancel.
vcl::TButton* formButton(vcl::TWinControl& root, bool wantDefault, bool byModalResult = false) {
    // Searches depth first in ControlList order, so the first reachable match wins, even one
    // inside a nested container.
    for (vcl::TControl* c : root.ControlList()) {
        if (auto* b = dynamic_cast<vcl::TButton*>(c); b && b->UserReachable()) {
            const bool marked = wantDefault ? b->Default : b->Cancel;
            const bool closes = b->ModalResult == (wantDefault ? vcl::mrOk : vcl::mrCancel);
            if (byModalResult ? closes : marked) return b;
        }
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c))
            if (vcl::TButton* b = formButton(*w, wantDefault, byModalResult)) return b;
    }
    // The second pass starts only when the marked search found nothing. Passing true for
    // byModalResult keeps that pass from starting another, which would recurse without end.
    if (!byModalResult)
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(&root); form && form->Modal())
            return formButton(root, wantDefault, true);
    return nullptr;
}

// The user's input, seen before the widgets: mouse enter and leave, clicks on controls that are no
// buttons, focus, and keys, which go to the form's key handling first (its Tab movement).
class InputFilter : public QObject {
public:
    // Installed on the application, so it sees an event before the widget does. Returning true
    // stops the event there; false lets the widget have it as well.
    bool eventFilter(QObject* obj, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Enter:
            // Exact match only (nearest is false): entering an inner widget of a composite control
            // must not count as entering the control again.
            if (ControlPeer* p = ControlPeer::forWidget(obj, false)) {
                vcl::TControl& c = p->control();
                // The hint is read at the moment of entering, so a change of Hint or ShowHint
                // takes effect without a notice to the peer; an empty text removes the tool tip.
                if (p->widget()) p->widget()->setToolTip(c.ShowHint ? qs(c.Hint) : QString());
                deliver([&c] { c.MouseEnter(); });
            }
            break;
        case QEvent::Leave:
            if (ControlPeer* p = ControlPeer::forWidget(obj, false)) {
                vcl::TControl& c = p->control();
                deliver([&c] { c.MouseLeave(); });
            }
            break;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            ControlPeer* p = ControlPeer::forWidget(obj, false);
            // A click counts on release and only inside the widget, so the user can still cancel
            // it by dragging out before letting go.
            if (p && p->clicksFromMouse && me->button() == Qt::LeftButton && p->widget() &&
                p->widget()->rect().contains(me->position().toPoint())) {
                vcl::TControl& c = p->control();
                // The click may free the control and with it the peer, so neither is touched after
                // this call.
                userAction([&c] { c.UserClick(); });
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick: {
            // The nearest peer is wanted here: in a composite control the event arrives at an
            // inner widget that has no peer of its own.
            ControlPeer* p = ControlPeer::forWidget(obj, true);
            if (p && !dynamic_cast<vcl::TButtonControl*>(&p->control())) {
                vcl::TControl& c = p->control();
                if (c.OnDblClick) userAction([&c] { c.UserDblClick(); });
            }
            break;
        }
        case QEvent::FocusIn:
            // Carries a focus change made by the toolkit into the model. The ActiveControl() test
            // ends the circle when the model itself moved the focus and already names this
            // control.
            if (ControlPeer* p = ControlPeer::forWidget(obj, true))
                if (auto* w = dynamic_cast<vcl::TWinControl*>(&p->control()))
                    if (vcl::TCustomForm* form = vcl::GetParentForm(w);
                        form && form != w && form->ActiveControl() != w && w->CanFocus())
                        deliver([form, w] { form->SetActiveControl(w); });
            break;
        case QEvent::KeyPress:
            return keyPress(obj, *static_cast<QKeyEvent*>(event));
        default:
            break;
        }
        return false;
    }

private:
    // For notices that are no user action: unlike userAction, a refusal is not turned into a beep
    // but handled like any other exception.
    static void deliver(const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
            vcl::Application().HandleException(nullptr);
        }
    }

    static bool keyPress(QObject* obj, QKeyEvent& e) {
        // Qt may show the same key to the window first and to parent widgets afterwards; accepting
        // it only for the focus widget handles it once.
        if (obj != QApplication::focusWidget()) return false;
        ControlPeer* p = ControlPeer::forWidget(obj, true);
        if (!p) return false;
        vcl::TCustomForm* form = vcl::GetParentForm(&p->control());
        if (!form) return false;
        const bool backTab = e.key() == Qt::Key_Backtab;
        // Set before the form sees the key, because '\t' alone does not tell the direction.
        // Backtab adds Shift even if the modifiers lack it.
        vcl::SetKeyboardShiftState(shiftOf(e.modifiers()) | (backTab ? vcl::TShiftState(vcl::ssShift) : vcl::TShiftState(0)));
        // Ctrl+Tab and Ctrl+Shift+Tab leave a control that keeps Tab for itself (the grid), as on
        // every desktop; elsewhere they move as Tab does.
        if ((e.key() == Qt::Key_Tab || backTab) && (e.modifiers() & Qt::ControlModifier) &&
            !(e.modifiers() & Qt::AltModifier)) {
            if (auto* w = dynamic_cast<vcl::TWinControl*>(&p->control()))
                MoveFocusOn(*w, !backTab && !(e.modifiers() & Qt::ShiftModifier));
            return true;
        }
        const char key = modelKey(e);
        // Keys without a character (arrows, function keys) and Ctrl or Alt combinations go
        // straight to the widget, so its own shortcuts keep working.
        if (key == 0 || (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        char rest = key;
        try {
            // The form returns what is left of the key: 0 means it was used up, as with a focus
            // move, and the widget must not see it too.
            rest = form->UserKeyPress(key);
        } catch (const vcl::EUserActionRefused&) {
            // A refusal also uses up the key, so the widget does not act on something the model
            // rejected.
            return true;
        }
        if (rest == 0) return true;
        // Enter presses the focused button, else the default one; Escape the cancel button, also when
        // a button has the focus, and closes a modal form that has none (a box with "Aceptar" alone).
        // The button pressed so keeps the focus where it was.
        auto press = [](vcl::TButton* b) {
            userAction([b] {
                // The check stands inside userAction and before Click, so a refusal raised by it
                // skips the click and ends as a beep.
                b->CheckUserAction("hacer clic en");
                b->Click();
            });
        };
        if (key == '\r') {
            auto* focused = dynamic_cast<vcl::TButton*>(&p->control());
            // A focused button wins over the default one; without either, Enter falls through to
            // the widget, which may want it for a new line.
            if (vcl::TButton* b = focused ? focused : formButton(*form, true)) {
                press(b);
                return true;
            }
        } else if (key == '\x1B') {
            if (vcl::TButton* b = formButton(*form, false)) {
                press(b);
                return true;
            }
            // Only a modal form is closed this way; in other forms an Escape with no cancel button
            // goes on to the widget.
            if (form->Modal()) {
                userAction([form] {
                    form->CheckUserAction("cerrar");
                    form->SetModalResult(vcl::mrCancel);
                });
                return true;
            }
        }
        return false;
    }
};

// A plain pointer, not a static object: the filter is created once the application object exists
// and deleted by unregisterScreen before that object goes.
InputFilter*& inputFilter() {
    static InputFilter* f = nullptr;
    return f;
}

} // namespace

// Asks the control first whether the user may leave it; a refusal raised there keeps the focus in
// place. A control outside any form is left alone.
void MoveFocusOn(vcl::TWinControl& control, bool forward) {
    vcl::TCustomForm* form = vcl::GetParentForm(&control);
    if (!form) return;
    userAction([&] {
        control.CheckUserAction("salir de");
        form->SelectNext(&control, forward, true);
    });
}

// The widget must not be null. Its object name is the control's name at this moment, and
// SaveWindowImage finds windows by object name.
ControlPeer::ControlPeer(vcl::TControl& control, QWidget* widget) : control_(control), widget_(widget) {
    peersByWidget().insert(widget, this);
    widget->setObjectName(qs(control.Name()));
}

// An empty widget_ means that Qt already destroyed the widget, usually along with its parent, and
// there is nothing left to release.
ControlPeer::~ControlPeer() {
    if (!widget_) return;
    // The entry goes first: the widget lives on until the deferred delete, and events reaching it
    // meanwhile must not find a dead peer.
    peersByWidget().remove(widget_.data());
    // The widget may be inside its own signal (a click that freed the control): it goes later.
    widget_->hide();
    // Detached so that the parent's destruction does not delete it at once, which would defeat the
    // deferred delete below.
    widget_->setParent(nullptr);
    widget_->deleteLater();
}

// With nearest set it climbs the parents until a widget with a peer turns up, so an inner editor
// or viewport leads to its control; otherwise only the widget itself is looked up.
ControlPeer* ControlPeer::forWidget(const QObject* widget, bool nearest) {
    for (const QObject* o = widget; o; o = nearest ? o->parent() : nullptr) {
        if (ControlPeer* p = peersByWidget().value(o, nullptr)) return p;
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow() && nearest) {
            // The parent of a window is another window: stop at the window itself.
            return peersByWidget().value(o, nullptr);
        }
    }
    return nullptr;
}

// The cast relies on every peer in the model coming from this widget set's registry, which creates
// nothing but ControlPeer objects.
ControlPeer* ControlPeer::of(const vcl::TControl* control) {
    return control ? static_cast<ControlPeer*>(control->Peer()) : nullptr;
}

void ControlPeer::Changed(vcl::TPeerChange change) {
    if (!widget_) return;
    // Saved and restored rather than simply cleared, because the calls nest: a Parent change runs
    // syncAll, which must not end the outer update early.
    const bool was = updating_;
    updating_ = true;
    switch (change) {
    case vcl::TPeerChange::Bounds:
        applyBounds();
        break;
    case vcl::TPeerChange::Visible:
        widget_->setVisible(control_.Visible());
        break;
    case vcl::TPeerChange::Enabled:
        widget_->setEnabled(control_.Enabled());
        break;
    case vcl::TPeerChange::Color:
        applyColor();
        break;
    case vcl::TPeerChange::Font:
        applyFont();
        break;
    case vcl::TPeerChange::Text:
        applyText();
        break;
    case vcl::TPeerChange::Parent:
        // setParent hides a widget and can change the font and palette it inherits, so a new
        // parent calls for the whole state again.
        syncAll();
        break;
    case vcl::TPeerChange::Children:
        if (auto* w = dynamic_cast<vcl::TWinControl*>(&control_))
            for (vcl::TControl* child : w->ControlList())
                EnsurePeers(*child);
        break;
    default:
        update(change);
        break;
    }
    updating_ = was;
}

void ControlPeer::update(vcl::TPeerChange) {}

void ControlPeer::applyText() {}

void ControlPeer::applyColor() {
    const QColor c = toQColor(control_.Color());
    // Starts from the widget's present palette, so roles not written here keep their values.
    QPalette pal = widget_->palette();
    if (c.isValid()) {
        // Widgets paint their background from different roles, a label from Window, an edit from
        // Base, a button from Button, so all three are set.
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Button, c);
        widget_->setAutoFillBackground(true);
    } else {
        const QPalette def = QApplication::palette(widget_);
        pal.setColor(QPalette::Window, def.color(QPalette::Window));
        pal.setColor(QPalette::Base, def.color(QPalette::Base));
        pal.setColor(QPalette::Button, def.color(QPalette::Button));
    }
    const QColor text = toQColor(control_.Font().Color);
    if (text.isValid()) {
        pal.setColor(QPalette::WindowText, text);
        pal.setColor(QPalette::Text, text);
        pal.setColor(QPalette::ButtonText, text);
    }
    widget_->setPalette(pal);
}

void ControlPeer::applyFont() {
    widget_->setFont(toQFont(control_.Font()));
}

void ControlPeer::applyBounds() {
    // Positions are relative to the parent's container widget. A negative size in the model is
    // shown as 0.
    widget_->setGeometry(control_.Left(), control_.Top(), std::max(0, control_.Width()),
                         std::max(0, control_.Height()));
}

// Brings the widget in line with the whole model state. The parent comes first, since setting it
// hides the widget, and visibility last, so that the widget appears finished.
void ControlPeer::syncAll() {
    if (!widget_) return;
    const bool was = updating_;
    updating_ = true;
    // Forms are windows of their own: their parent and visibility are left out here, and
    // ShowFormWindow handles the showing.
    if (!dynamic_cast<vcl::TCustomForm*>(&control_)) {
        ControlPeer* parent = of(control_.Parent());
        QWidget* holder = parent ? parent->container() : nullptr;
        // Compared first because setParent hides the widget even when nothing changes.
        if (widget_->parentWidget() != holder) widget_->setParent(holder);
    }
    applyFont();
    applyColor();
    applyText();
    applyBounds();
    update(vcl::TPeerChange::Items);
    update(vcl::TPeerChange::State);
    update(vcl::TPeerChange::Picture);
    widget_->setEnabled(control_.Enabled());
    // A control without a parent must stay hidden: its widget has no holder and would pop up as a
    // separate window.
    if (!dynamic_cast<vcl::TCustomForm*>(&control_))
        widget_->setVisible(control_.Visible() && control_.Parent() != nullptr);
    updating_ = was;
}

void PeerRegistry::add(std::string className, PeerFactory factory) {
    entries_.emplace_back(std::move(className), std::move(factory));
}

std::unique_ptr<ControlPeer> PeerRegistry::create(vcl::TControl& control) const {
    // Searched from the last entry back, so a class registered after its ancestor is tried before
    // it; the other way round the ancestor's factory would take the derived control too.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (control.InheritsFrom(it->first)) return it->second(control);
    return nullptr;
}

// Can be called again at any time: existing peers are kept and only missing ones are made. Parents
// come before children, since a child's syncAll needs the parent's container.
void EnsurePeers(vcl::TControl& control) {
    if (!control.Peer()) {
        std::unique_ptr<ControlPeer> peer = registry().create(control);
        // Without a matching class the whole branch is skipped: children of a control that has no
        // peer get none either.
        if (!peer) return;
        ControlPeer* raw = peer.get();
        control.SetPeer(std::move(peer));
        raw->syncAll();
    }
    // The list is copied because making peers can run model code that alters the original during
    // the loop.
    if (auto* w = dynamic_cast<vcl::TWinControl*>(&control))
        for (vcl::TControl* child : std::vector<vcl::TControl*>(w->ControlList()))
            EnsurePeers(*child);
}

QWidget* FormWidget(vcl::TCustomForm& form) {
    EnsurePeers(form);
    ControlPeer* p = ControlPeer::of(&form);
    return p ? p->widget() : nullptr;
}

// ---- the widget set ------------------------------------------------------------------------------

void ShowFormWindow(vcl::TCustomForm& form); // forms.cpp
void InstallModalDriver();                  // forms.cpp
void UninstallModalDriver();                // forms.cpp

namespace {

// The model's way into this unit. CreatePeer only builds a peer, without syncing it; FormShown
// completes the peers, including controls added since the last showing, before the window appears.
class QtWidgetSet : public vcl::IWidgetSet {
public:
    std::unique_ptr<vcl::TControlPeer> CreatePeer(vcl::TControl& control) override {
        return registry().create(control);
    }
    void FormShown(vcl::TCustomForm& form) override {
        EnsurePeers(form);
        ShowFormWindow(form);
    }
};

QtWidgetSet& widgetSet() {
    static QtWidgetSet set;
    return set;
}

// Filled only when registerScreen had to create the application object; one made by the host
// program is used but never destroyed here.
std::unique_ptr<QApplication>& ownApplication() {
    static std::unique_ptr<QApplication> app;
    return app;
}

bool& registered() {
    static bool r = false;
    return r;
}

// The toolkit's own texts (file and print dialogs, context menus) in Spanish, as the program's.
std::unique_ptr<QTranslator>& spanishTexts() {
    static std::unique_ptr<QTranslator> t;
    return t;
}

void installSpanishTexts() {
    // Qt keeps only a pointer to an installed translator, so it is stored in spanishTexts until
    // unregisterScreen. If no file is found, the toolkit's texts simply stay untranslated.
    auto t = std::make_unique<QTranslator>();
    if (t->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qt"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(t.get()))
        spanishTexts() = std::move(t);
}

} // namespace

// Looks at the environment only and opens no connection; a variable that is set but empty counts
// as missing.
bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

void registerScreen() {
    if (registered()) return;
    if (!QApplication::instance()) {
        // Static because QApplication keeps references to argc and argv for its whole life; locals
        // would dangle once this function returns.
        static int argc = 1;
        static char name[] = "tolvex";
        static char* argv[] = {name, nullptr};
        ownApplication() = std::make_unique<QApplication>(argc, argv);
    }
    // Otherwise closing the last visible form would make Qt quit its event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    installSpanishTexts();
    PeerRegistry& r = registry();
    // Starts from an empty registry, so registering again after unregisterScreen does not pile up
    // duplicates. The order of the calls below matters, since later entries win in
    // PeerRegistry::create.
    r = PeerRegistry();
    RegisterFormsPeers(r);
    RegisterStdCtrlsPeers(r);
    RegisterButtonsPeers(r);
    RegisterExtCtrlsPeers(r);
    RegisterDbGridsPeers(r);
    RegisterDbCtrlsPeers(r);
    InstallDialogs();
    InstallModalDriver();
    registerPreviewWindow();
    inputFilter() = new InputFilter();
    qApp->installEventFilter(inputFilter());
    // Handed over near the end, when peers, dialogs and the input filter are ready, as the model
    // may ask for a peer at once.
    vcl::SetWidgetSet(&widgetSet());
    registered() = true;
}

void unregisterScreen() {
    if (!registered()) return;
    // The model is cut off first, so that it asks for no new peers while the rest is taken down.
    vcl::SetWidgetSet(nullptr);
    unregisterPreviewWindow();
    UninstallModalDriver();
    UninstallDialogs();
    if (inputFilter()) {
        qApp->removeEventFilter(inputFilter());
        delete inputFilter();
        inputFilter() = nullptr;
    }
    registered() = false;
    if (spanishTexts()) {
        // Removed from the application before being destroyed, while the application object still
        // exists.
        QCoreApplication::removeTranslator(spanishTexts().get());
        spanishTexts().reset();
    }
    // The toolkit's application object goes before the process's static objects do.
    if (ownApplication()) {
        // Peers release their widgets with deleteLater, and no event loop may run again; the
        // pending deletes are carried out here because widgets must go before QApplication does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ownApplication().reset();
    }
}

bool ScreenRegistered() {
    return registered();
}

// Handles what is pending and returns without waiting for more.
void ProcessEvents() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Checks the condition before handling anything, so a condition already met costs no events.
// Without an application it returns at once, whether or not the condition holds.
void RunUntil(const std::function<bool()>& done, int pollMs) {
    if (!QCoreApplication::instance()) return;
    QTimer wake;
    // The timer bounds the wait: with pollMs 50 the loop wakes about every 50 ms and asks done()
    // again, even if no other event arrives.
    wake.start(pollMs);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool SaveFormImage(vcl::TCustomForm& form, const std::string& path) {
    QWidget* w = FormWidget(form);
    if (!w) return false;
    QWidget* window = w->window();
    // Lets pending layout and paint events run, so the picture shows the current state.
    ProcessEvents();
    return window->grab().save(qs(path), "PNG");
}

// Saves the first visible top-level window of that name; false when there is none or the file
// cannot be written.
bool SaveWindowImage(const std::string& objectName, const std::string& path) {
    if (!QApplication::instance()) return false;
    ProcessEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == qs(objectName)) return w->grab().save(qs(path), "PNG");
    return false;
}

} // namespace screen
