#include "platform/qt/popup_menu.h"

#include "platform/qt/window_modality.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <vector>

namespace platform {

namespace {

// `widget` is `ancestor` or lies inside it.
bool Within(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == ancestor) return true;
    }
    return false;
}

}  // namespace

void OpenPopupMenu(QMenu* menu, QPoint global, std::function<void(QAction* chosen)> then) {
    if (menu == nullptr) return;
    // A window that is closing offers nothing; the menus it has open close
    // with it (see window_modality.h).
    if (IsWindowClosing(menu->parentWidget())) {
        delete menu;
        return;
    }
    // triggered() of a menu also reports the items of its submenus. The menu
    // hides before it reports the item; it goes once control is back in the
    // event loop.
    if (then) QObject::connect(menu, &QMenu::triggered, menu, [then = std::move(then)](QAction* a) { then(a); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(global);
}

void ClosePopupsOf(const QWidget* window) {
    if (QApplication::activePopupWidget() == nullptr) return;
    std::vector<QPointer<QWidget>> popups;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowType() == Qt::Popup && Within(w->parentWidget(), window)) popups.emplace_back(w);
    }
    for (const QPointer<QWidget>& popup : popups) {
        if (!popup || !popup->isVisible()) continue;
        // A drop-down list closes through its box, which then knows it closed.
        if (auto* combo = qobject_cast<QComboBox*>(popup->parentWidget())) {
            combo->hidePopup();
        } else {
            popup->close();
        }
    }
}

}  // namespace platform
