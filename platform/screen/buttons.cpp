// Peers of the buttons unit: bitmap buttons (a push button with its glyph) and speed buttons (a tool
// button with its glyph and caption; the query-by-example, date-picker and notes buttons are such).
// The date and notes glyphs show as pictures of the desktop's icon theme, or the project's own.
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include "platform/rtl/sysutils.h"

#include "platform/screen/peer_base.h"
#include "platform/screen/stdctrls_peers.h"
#include "platform/vcl/buttons.h"

namespace screen {

namespace {

// The caption a bitmap button of a standard kind shows when the program gives it none.
QString kindCaption(vcl::TBitBtnKind kind) {
    switch (kind) {
    case vcl::TBitBtnKind::bkOK:
        return QStringLiteral("&Aceptar");
    case vcl::TBitBtnKind::bkCancel:
        return QStringLiteral("&Cancelar");
    case vcl::TBitBtnKind::bkHelp:
        return QStringLiteral("Ay&uda");
    case vcl::TBitBtnKind::bkYes:
        return QString::fromUtf8("&Sí");
    case vcl::TBitBtnKind::bkNo:
        return QStringLiteral("&No");
    case vcl::TBitBtnKind::bkClose:
        return QStringLiteral("&Cerrar");
    case vcl::TBitBtnKind::bkAbort:
        return QStringLiteral("Abortar");
    case vcl::TBitBtnKind::bkRetry:
        return QStringLiteral("&Reintentar");
    case vcl::TBitBtnKind::bkIgnore:
        return QStringLiteral("&Ignorar");
    case vcl::TBitBtnKind::bkAll:
        return QStringLiteral("&Todos");
    default:
        return {};
    }
}

// The picture of a package glyph that has one ("Fecha", "NOTAS" and "NOTASB", notes there): the
// theme's icon, else the project's; a null icon for the others.
QIcon glyphIcon(const vcl::TBitmap& glyph) {
    const std::string& name = glyph.ResourceName;
    if (rtl::SameText(name, "Fecha"))
        return QIcon::fromTheme(QStringLiteral("x-office-calendar"), QIcon(QStringLiteral(":/tolvex/icons/fecha.png")));
    const QIcon note =
        QIcon::fromTheme(QStringLiteral("accessories-text-editor"), QIcon(QStringLiteral(":/tolvex/icons/notas.png")));
    if (rtl::SameText(name, "NOTAS")) return note;
    if (!rtl::SameText(name, "NOTASB")) return {};
    // Notes there: the note with a red mark in its corner.
    QPixmap marked = note.pixmap(48, 48);
    QPainter p(&marked);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(QColor(0xC6, 0x28, 0x28));
    p.drawEllipse(QRectF(26, 26, 20, 20));
    p.end();
    return QIcon(marked);
}

class BitBtnPeer : public ButtonPeer {
public:
    explicit BitBtnPeer(vcl::TBitBtn& button) : ButtonPeer(button), bitBtn_(button) {}

protected:
    void applyText() override {
        ButtonPeer::applyText();
        if (bitBtn_.Caption().empty()) push()->setText(kindCaption(bitBtn_.Kind()));
    }
    void update(vcl::TPeerChange change) override {
        if (change != vcl::TPeerChange::Picture) return;
        QPixmap glyph = toPixmap(bitBtn_.Glyph(), bitBtn_.NumGlyphs);
        if (!glyph.isNull()) {
            push()->setIcon(QIcon(glyph));
            return;
        }
        QStyle::StandardPixmap standard;
        switch (bitBtn_.Kind()) {
        case vcl::TBitBtnKind::bkOK:
        case vcl::TBitBtnKind::bkYes:
            standard = QStyle::SP_DialogOkButton;
            break;
        case vcl::TBitBtnKind::bkCancel:
        case vcl::TBitBtnKind::bkNo:
            standard = QStyle::SP_DialogCancelButton;
            break;
        case vcl::TBitBtnKind::bkClose:
            standard = QStyle::SP_DialogCloseButton;
            break;
        case vcl::TBitBtnKind::bkHelp:
            standard = QStyle::SP_DialogHelpButton;
            break;
        default:
            push()->setIcon(QIcon());
            return;
        }
        push()->setIcon(push()->style()->standardIcon(standard));
    }

private:
    vcl::TBitBtn& bitBtn_;
};

class SpeedButtonPeer : public ControlPeer {
public:
    explicit SpeedButtonPeer(vcl::TSpeedButton& button) : ControlPeer(button, new QToolButton()), button_(button) {
        QObject::connect(tool(), &QToolButton::clicked, guard(), [this] {
            if (updating_) return;
            userAction([this] { button_.UserClick(); });
        });
    }

protected:
    QToolButton* tool() const { return static_cast<QToolButton*>(widget_.data()); }
    void applyText() override {
        tool()->setText(qs(button_.Caption()));
        tool()->setAutoRaise(button_.Flat);
        tool()->setCheckable(button_.GroupIndex != 0);
        tool()->setChecked(button_.Down);
        styleButton();
    }
    void update(vcl::TPeerChange change) override {
        if (change != vcl::TPeerChange::Picture) return;
        if (QIcon picture = glyphIcon(button_.Glyph()); !picture.isNull()) {
            tool()->setIcon(picture);
            tool()->setIconSize(QSize(22, 22));
        } else {
            QPixmap glyph = toPixmap(button_.Glyph(), button_.NumGlyphs);
            tool()->setIcon(glyph.isNull() ? QIcon() : QIcon(glyph));
            if (!glyph.isNull()) tool()->setIconSize(glyph.size());
        }
        styleButton();
    }
    void styleButton() {
        const bool icon = !tool()->icon().isNull();
        const bool text = !button_.Caption().empty();
        tool()->setToolButtonStyle(icon && text ? Qt::ToolButtonTextBesideIcon
                                   : icon       ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextOnly);
    }

private:
    vcl::TSpeedButton& button_;
};

} // namespace

void RegisterButtonsPeers(PeerRegistry& r) {
    r.add("TBitBtn", [](vcl::TControl& c) { return std::make_unique<BitBtnPeer>(static_cast<vcl::TBitBtn&>(c)); });
    r.add("TSpeedButton", [](vcl::TControl& c) {
        return std::make_unique<SpeedButtonPeer>(static_cast<vcl::TSpeedButton&>(c));
    });
}

} // namespace screen
