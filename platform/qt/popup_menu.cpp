#include "platform/qt/popup_menu.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPointer>

namespace platform {

namespace {

// Closes a menu when the window of its parent hides or closes: the menu of a
// window that is gone offers nothing.
class CloseWithWindow final : public QObject {
public:
    CloseWithWindow(QMenu* menu, QWidget* window) : QObject(menu), menu_(menu), window_(window) {
        window_->installEventFilter(this);
    }
    ~CloseWithWindow() override {
        if (window_) window_->removeEventFilter(this);
    }
    CloseWithWindow(const CloseWithWindow&) = delete;
    CloseWithWindow& operator=(const CloseWithWindow&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close) && menu_ &&
            menu_->isVisible())
            menu_->hide();
        return false;
    }

private:
    QPointer<QMenu> menu_;
    QPointer<QWidget> window_;
};

}  // namespace

void OpenPopupMenu(QMenu* menu, QPoint global, std::function<void(QAction* chosen)> then) {
    if (menu == nullptr) return;
    if (QWidget* parent = menu->parentWidget()) new CloseWithWindow(menu, parent->window());
    // triggered() of a menu also reports the items of its submenus. The menu
    // hides before it reports the item; it goes once control is back in the
    // event loop.
    if (then) QObject::connect(menu, &QMenu::triggered, menu, [then = std::move(then)](QAction* a) { then(a); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(global);
}

}  // namespace platform
