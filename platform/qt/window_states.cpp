#include "platform/qt/window_states.h"

#include <QGuiApplication>
#include <QPointer>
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
    }

private:
    void OnState(Qt::WindowState state) {
        if (IsLarge(state) && HasFixedSize(window_)) {
            // Not from within the title bar's own handling of its button.
            QMetaObject::invokeMethod(this, &MaximizeWatch::TakeBack, Qt::QueuedConnection);
            return;
        }
        const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (IsLarge(state) && !lifted_ && window_->maximumSize() != unlimited) {
            kept_maximum_ = window_->maximumSize();
            lifted_ = true;
            window_->setMaximumSize(unlimited);
        } else if (!IsLarge(state) && lifted_) {
            lifted_ = false;
            window_->setMaximumSize(kept_maximum_);
        }
    }

    void TakeBack() {
        // Whatever the window's state reads by now (Qt may have set it back
        // already), the compositor may have been asked.
        QWindow* handle = window_->windowHandle();
        if (handle == nullptr || !window_->isVisible()) return;
        handle->setWindowStates(Qt::WindowNoState);
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
        window_->hide();
        window_->show();
        window_->raise();
        window_->activateWindow();
    }

    QWidget* window_;
    QSize kept_maximum_;
    bool lifted_ = false;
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
