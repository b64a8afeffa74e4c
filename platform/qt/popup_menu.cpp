#include "platform/qt/popup_menu.h"

#include "platform/qt/window_modality.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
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

// The first item that can be chosen, or null.
QAction* FirstItem(const QMenu& menu) {
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled()) return action;
    }
    return nullptr;
}

// The keys that ask for a menu, in every window: the Menu key and Shift+F10
// open the menu of the control that has the focus, whatever the control (a
// desktop turns only the Menu key into a menu request, and only on some
// platforms). A menu that the keyboard opened pops up with its first item
// active, so that a screen reader speaks it at once, as it does for every
// item that Up and Down reach.
class ContextMenuKeys final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::KeyPress: {
                const auto* key = static_cast<const QKeyEvent*>(event);
                // An open popup handles its own keys.
                if (!IsContextMenuKey(*key) || widget->window()->windowType() == Qt::Popup) return false;
                if (!key->isAutoRepeat()) RequestContextMenuByKey(widget);
                return true;
            }
            case QEvent::ContextMenu:
                if (static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard &&
                    !keyboard_request_) {
                    // Until the request has been handled.
                    keyboard_request_ = true;
                    QTimer::singleShot(0, this, [this] { keyboard_request_ = false; });
                }
                return false;
            case QEvent::Show:
                if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && keyboard_request_) {
                    // Once the menu has set itself up for showing.
                    QTimer::singleShot(0, menu, [menu] {
                        if (!menu->isVisible() || menu->activeAction() != nullptr) return;
                        if (QAction* first = FirstItem(*menu)) menu->setActiveAction(first);
                    });
                }
                return false;
            default:
                return false;
        }
    }

private:
    bool keyboard_request_ = false;
};

void InstallContextMenuKeys() {
    static ContextMenuKeys* filter = nullptr;
    QCoreApplication* const app = QCoreApplication::instance();
    if (filter == nullptr && app != nullptr) {
        filter = new ContextMenuKeys;
        app->installEventFilter(filter);
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallContextMenuKeys)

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

bool IsContextMenuKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Menu) return (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    return key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

void RequestContextMenuByKey(QWidget* widget) {
    if (widget == nullptr || QApplication::activePopupWidget() != nullptr) return;
    // A drop-down list without a text field has no menu, yet takes the
    // request and keeps it from its parents: it goes to its parent.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && !combo->isEditable()) {
        if (QWidget* parent = combo->parentWidget()) {
            const QPoint at = combo->geometry().center();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, at, parent->mapToGlobal(at));
            QApplication::sendEvent(parent, &event);
        }
        return;
    }
    QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    if (!widget->rect().contains(at)) at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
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
