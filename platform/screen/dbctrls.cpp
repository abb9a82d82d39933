// Peers of the data controls: the navigator's buttons (a tool button with the arrow of its action).
// The data-aware label is a label: its text is set by whoever reads the dataset.
#include <QStyle>
#include <QToolButton>

#include "platform/screen/peer_base.h"
#include "platform/vcl/dbctrls.h"

namespace screen {

namespace {

// The text a navigator button shows for its action. An action without a case gets a middle dot, so
// its button is never blank.
QString symbolOf(vcl::TNavigateBtn button) {
    switch (button) {
    case vcl::TNavigateBtn::nbFirst:
        return QString::fromUtf8("⏮");
    case vcl::TNavigateBtn::nbPrior:
        return QString::fromUtf8("◀");
    case vcl::TNavigateBtn::nbNext:
        return QString::fromUtf8("▶");
    case vcl::TNavigateBtn::nbLast:
        return QString::fromUtf8("⏭");
    case vcl::TNavigateBtn::nbInsert:
        return QStringLiteral("+");
    case vcl::TNavigateBtn::nbDelete:
        return QString::fromUtf8("−");
    case vcl::TNavigateBtn::nbEdit:
        return QString::fromUtf8("▲");
    case vcl::TNavigateBtn::nbPost:
        return QString::fromUtf8("✓");
    case vcl::TNavigateBtn::nbCancel:
        return QString::fromUtf8("✗");
    case vcl::TNavigateBtn::nbRefresh:
        return QString::fromUtf8("↻");
    default:
        return QStringLiteral("·");
    }
}

class NavButtonPeer : public ControlPeer {
public:
    explicit NavButtonPeer(vcl::TNavButton& button) : ControlPeer(button, new QToolButton()), button_(button) {
        // With guard() as the context object, Qt drops this connection when that object is
        // destroyed, and the lambda can no longer be called through it.
        QObject::connect(static_cast<QToolButton*>(widget_.data()), &QToolButton::clicked, guard(), [this] {
            // A click that arrives while updating_ is set is not passed on to the control.
            if (updating_) return;
            userAction([this] { button_.UserClick(); });
        });
    }

protected:
    // The text comes from Index alone, so a change of Index shows only after this runs again.
    void applyText() override {
        auto* b = static_cast<QToolButton*>(widget_.data());
        b->setText(symbolOf(button_.Index));
        b->setAutoRaise(button_.Flat);
    }

private:
    vcl::TNavButton& button_;
};

} // namespace

void RegisterDbCtrlsPeers(PeerRegistry& r) {
    r.add("TNavButton", [](vcl::TControl& c) {
        // The cast is unchecked: controls registered under this name must really be TNavButton
        // objects.
        return std::make_unique<NavButtonPeer>(static_cast<vcl::TNavButton&>(c));
    });
}

} // namespace screen
