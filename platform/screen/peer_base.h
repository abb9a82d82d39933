#pragma once
// What every peer shares: the widget of one control of the object model, kept in step with the
// model's state, and the user's input handed back to the model as its own actions.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/peer.h"

namespace screen {

QString qs(const std::string& s);
std::string ss(const QString& s);
// The caption without its "&" accelerator marks ("&&" stays one "&").
QString withoutAccel(const std::string& caption);
// The colour as the screen paints it; an invalid colour for the system's own defaults (window and
// button faces, clDefault, clNone), which the widget's style then paints.
QColor toQColor(vcl::TColor color);
vcl::TColor fromQColor(const QColor& color);
QFont toQFont(const vcl::TFont& font);
// The first image of a glyph (glyphs hold `numGlyphs` images side by side); null when empty.
QPixmap toPixmap(const vcl::TBitmap& bitmap, int numGlyphs = 1);

// Runs a user action of the model; a refusal (the control behind a modal form, disabled...) is the
// screen's silent "no".
void userAction(const std::function<void()>& action);
// Moves the focus from `control` to the next (or previous) tab stop of its form, as Tab does where a
// control does not keep Tab for itself; refused, as any user action, behind a modal form.
void MoveFocusOn(vcl::TWinControl& control, bool forward);

class ControlPeer : public vcl::TControlPeer {
public:
    ControlPeer(vcl::TControl& control, QWidget* widget);
    ~ControlPeer() override;

    void Changed(vcl::TPeerChange change) override;

    vcl::TControl& control() const { return control_; }
    QWidget* widget() const { return widget_; }
    // The widget that holds the children's widgets.
    virtual QWidget* container() const { return widget_; }

    // Places the widget in its parent's container and applies the whole state of the model.
    virtual void syncAll();
    // The peer that shows `widget` or its nearest ancestor; nullptr when none.
    static ControlPeer* forWidget(const QObject* widget, bool nearest = true);
    static ControlPeer* of(const vcl::TControl* control);

    // Mouse clicks on the widget act as the control's click (labels, images, panels).
    bool clicksFromMouse = false;

protected:
    // A change the base does not handle (text, items, state...) or that the peer handles itself.
    virtual void update(vcl::TPeerChange change);
    virtual void applyText();
    virtual void applyColor();
    virtual void applyBounds();
    void applyFont();
    // The context of signal connections: destroyed with the peer, so no signal reaches a dead peer.
    QObject* guard() { return &guard_; }
    // True while the peer writes the model's state into the widget (signals then are not the user's).
    bool updating_ = false;

    vcl::TControl& control_;
    QPointer<QWidget> widget_;

private:
    QObject guard_;
};

// A peer factory for the controls of one class and its descendants.
using PeerFactory = std::function<std::unique_ptr<ControlPeer>(vcl::TControl&)>;

class PeerRegistry {
public:
    // Later registrations win over earlier ones for the controls they match, so a unit registers
    // base classes before derived ones.
    void add(std::string className, PeerFactory factory);
    std::unique_ptr<ControlPeer> create(vcl::TControl& control) const;

private:
    std::vector<std::pair<std::string, PeerFactory>> entries_;
};

// The peers of each unit of the object model, registered by registerScreen().
void RegisterFormsPeers(PeerRegistry& registry);
void RegisterStdCtrlsPeers(PeerRegistry& registry);
void RegisterButtonsPeers(PeerRegistry& registry);
void RegisterExtCtrlsPeers(PeerRegistry& registry);
void RegisterDbGridsPeers(PeerRegistry& registry);
void RegisterDbCtrlsPeers(PeerRegistry& registry);
// Dialogs, menus and the runtime package's dialogs (selection, calendar) are installed as services.
void InstallDialogs();
void UninstallDialogs();

// Gives `control` and its children their peers where they have none, and syncs them.
void EnsurePeers(vcl::TControl& control);
// The form's widget (creating the peers when needed).
QWidget* FormWidget(vcl::TCustomForm& form);

} // namespace screen

class QMenuBar;
namespace screen {
// Fills `bar` with the items of `menu` (menus.cpp); each drop-down reads its items again when it opens.
void FillMenuBar(QMenuBar* bar, vcl::TMenu& menu);
} // namespace screen
