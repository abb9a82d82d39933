// Menus on screen: the main menu as the window's menu bar. Each drop-down reads its items from the
// model when it opens, so captions, enabled states and items added at run time show as they are now;
// a chosen item is clicked as a person clicks it (refused behind a modal form).
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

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

} // namespace

void FillMenuBar(QMenuBar* bar, vcl::TMenu& menu) {
    bar->clear();
    vcl::TMenuItem* root = menu.Items();
    for (int i = 0; i < root->Count(); ++i)
        bar->addAction(actionFor(bar, *root->Items(i)));
}

} // namespace screen
