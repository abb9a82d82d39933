// Menus on screen: the main menu as the window's menu bar. Each drop-down reads its items from the
// model when it opens, so captions, enabled states and items added at run time show as they are now;
// a chosen item is clicked as a person clicks it (refused behind a modal form). The texts at the end
// of the main menu (the connection) show at the right of the menu bar.
#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include "platform/screen/peer_base.h"
#include "platform/vcl/menus.h"

namespace screen {

namespace {

// The menu bar lives no longer than the form that owns the items (the host window clears it first).
void connectItem(QAction* action, vcl::TMenuItem* item) {
    QObject::connect(action, &QAction::triggered, action, [item] { userAction([item] { item->UserClick(); }); });
}

void fillMenu(QMenu* menu, vcl::TMenuItem& parent);

QAction* actionFor(QWidget* owner, vcl::TMenuItem& item) {
    QAction* action = nullptr;
    if (item.Count() > 0) {
        auto* sub = new QMenu(qs(item.Caption), owner);
        vcl::TMenuItem* p = &item;
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, p] { fillMenu(sub, *p); });
        fillMenu(sub, item);
        action = sub->menuAction();
    } else if (item.Caption == "-") {
        action = new QAction(owner);
        action->setSeparator(true);
        return action;
    } else {
        action = new QAction(qs(item.Caption), owner);
        connectItem(action, &item);
    }
    action->setObjectName(qs(item.Name()));
    action->setEnabled(item.Enabled);
    action->setVisible(item.Visible);
    action->setCheckable(item.Checked);
    action->setChecked(item.Checked);
    action->setStatusTip(qs(item.Hint));
    if (item.ShortCut != 0) {
        action->setShortcut(QKeySequence(qs(vcl::ShortCutToText(item.ShortCut))));
    }
    return action;
}

void fillMenu(QMenu* menu, vcl::TMenuItem& parent) {
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu() != menu) a->menu()->deleteLater();
    menu->clear();
    for (int i = 0; i < parent.Count(); ++i)
        menu->addAction(actionFor(menu, *parent.Items(i)));
}

// A top-level item that only shows a text: no sub-items and nothing bound to its click.
bool textOnly(const vcl::TMenuItem& item) {
    return item.Count() == 0 && !item.OnClick;
}

// The texts at the right of the menu bar: as wide as they need, up to what the menus leave free,
// shortened in the middle below that (the whole text in the tooltip).
class MenuBarText : public QWidget {
public:
    MenuBarText(QMenuBar* bar, const QString& text) : QWidget(bar), bar_(bar), text_(text) {
        setToolTip(text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        bar->installEventFilter(this);
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override {
        int menus = 0;
        for (QAction* a : bar_->actions())
            if (a->isVisible()) menus += bar_->fontMetrics().horizontalAdvance(a->text()) + 24;
        const int full = fontMetrics().horizontalAdvance(text_) + 20; // margins and rounding
        const int room = std::max(120, bar_->width() - menus - 16);
        return {std::min(full, room), fontMetrics().height() + 6};
    }

protected:
    // The room changes with the bar's width: once the bar has taken its new size, it places the text
    // again (setting the corner widget lays the bar out anew).
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] {
                if (bar_->cornerWidget(Qt::TopRightCorner) == this && width() != sizeHint().width())
                    bar_->setCornerWidget(this, Qt::TopRightCorner);
            });
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect area = rect().adjusted(6, 0, -6, 0);
        p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text_, Qt::ElideMiddle, area.width()));
    }

private:
    QMenuBar* bar_;
    QString text_;
};

} // namespace

void FillMenuBar(QMenuBar* bar, vcl::TMenu& menu) {
    bar->clear();
    if (QWidget* old = bar->cornerWidget(Qt::TopRightCorner)) {
        bar->setCornerWidget(nullptr, Qt::TopRightCorner);
        old->deleteLater();
    }
    vcl::TMenuItem* root = menu.Items();
    // The items after the last one that opens or does something are texts: blank ones (spacers that
    // pushed the text to the right) are left out, the others show at the right corner.
    int end = root->Count();
    while (end > 0 && textOnly(*root->Items(end - 1)))
        --end;
    for (int i = 0; i < end; ++i)
        bar->addAction(actionFor(bar, *root->Items(i)));
    QStringList texts;
    QString name;
    for (int i = end; i < root->Count(); ++i) {
        const vcl::TMenuItem& item = *root->Items(i);
        const QString text = qs(item.Caption).trimmed();
        if (!item.Visible || text.isEmpty()) continue;
        texts << text;
        if (name.isEmpty()) name = qs(item.Name());
    }
    if (texts.isEmpty()) return;
    auto* corner = new MenuBarText(bar, texts.join(QStringLiteral("   ")));
    corner->setObjectName(name);
    bar->setCornerWidget(corner, Qt::TopRightCorner);
    corner->show();
}

} // namespace screen
