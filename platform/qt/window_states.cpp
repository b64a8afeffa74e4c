#include "platform/qt/window_states.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

bool IsLarge(Qt::WindowStates states) { return states & (Qt::WindowMaximized | Qt::WindowFullScreen); }

// A child of the window it watches, so that it goes with it.
class MaximizeWatch final : public QObject {
public:
    explicit MaximizeWatch(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("rigset_maximize_watch"));
        connect(window->windowHandle(), &QWindow::windowStateChanged, this, &MaximizeWatch::OnState);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize && lifted_) {
            if (!Within(kept_maximum_)) grown_ = true;
            RestoreLimit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool Within(QSize limit) const { return window_->size().boundedTo(limit) == window_->size(); }

    // Called as the window is asked to maximize (its title bar, its own
    // request), before the desktop answers, and again when the desktop
    // reports a state.
    void OnState(Qt::WindowState state) {
        if (IsLarge(state) && HasFixedSize(window_)) {
            TakeBack();
            return;
        }
        const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (IsLarge(state) && !lifted_ && window_->maximumSize() != unlimited) {
            kept_maximum_ = window_->maximumSize();
            lifted_ = true;
            grown_ = false;
            window_->setMaximumSize(unlimited);
        }
        RestoreLimit();
    }

    // A window of one size is not maximized. Once asked, the compositor of a
    // Wayland desktop will answer with the maximized state for the window's
    // surface, and Qt tells it nothing back until that answer came: so the
    // window is hidden and shown again at once, which gives it a new
    // surface, and the answer goes to one that no longer exists.
    void TakeBack() {
        QWindow* handle = window_->windowHandle();
        if (handle == nullptr || !window_->isVisible() || taking_back_) return;
        taking_back_ = true;
        // The widget's state too: showing the window again sets its native
        // window to the widget's state.
        window_->setWindowState(window_->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        handle->setWindowStates(Qt::WindowNoState);
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            window_->hide();
            window_->show();
            window_->raise();
            window_->activateWindow();
        }
        taking_back_ = false;
    }

    // The limit comes back once the window, having been given a size beyond
    // it, is back within it and no longer maximized. Not before: a state
    // reported on the way (the compositor's answers come later than the
    // request) must not limit the maximized size still to come.
    void RestoreLimit() {
        if (!lifted_ || !grown_ || IsLarge(window_->windowHandle()->windowStates())) return;
        if (!Within(kept_maximum_)) return;
        lifted_ = false;
        window_->setMaximumSize(kept_maximum_);
    }

    QWidget* window_;
    QSize kept_maximum_;
    bool lifted_ = false;       // the limit is lifted
    bool grown_ = false;        // given a size beyond the limit since it was lifted
    bool taking_back_ = false;  // hiding and showing the window again
};

}  // namespace

bool HasFixedSize(const QWidget* window) { return window->minimumSize() == window->maximumSize(); }

void KeepSizeWhenMaximized(QWidget* window) {
    if (window == nullptr || window->windowHandle() == nullptr) return;
    if (window->findChild<QObject*>(QStringLiteral("rigset_maximize_watch"), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    new MaximizeWatch(window);
}

}  // namespace platform
