#include "platform/qt/screen_fit.h"

#include <QEvent>
#include <QRect>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

// How often, and for how long after each show, the frame is looked at
// besides the window's own events.
constexpr int kRecheckMs = 100;
constexpr int kRechecks = 30;

QMargins Larger(const QMargins& a, const QMargins& b) {
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

// On Wayland the room kept free for the desktop's panels and docks, at the
// top of the output: no less than the tallest panel of the common desktops
// (GNOME's top bar, Plasma's and weston's panels), and more on a tall output.
constexpr int kLeastPanelRoom = 48;
constexpr int kPanelRoomShare = 16;  // 1/16 of the output's height

}  // namespace

QRect ScreenFit::UsableArea(const QScreen* screen) {
    const QRect available = screen->availableGeometry();
    // A Wayland client learns nothing of the panels on an output: Qt gives
    // the whole output as its available area. A window as high as that would
    // lie under a panel with its bottom row off the output, where the user
    // cannot drag it into view.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (!wayland || available != screen->geometry()) return available;
    const int room = std::max(kLeastPanelRoom, available.height() / kPanelRoomShare);
    return available.adjusted(0, std::min(room, available.height() / 2), 0, 0);
}

ScreenFit::ScreenFit(QWidget* window, Place place, Sizer sizer)
    : QObject(window), window_(window), place_(place), sizer_(std::move(sizer)) {
    window_->installEventFilter(this);
    recheck_.setInterval(kRecheckMs);
    connect(&recheck_, &QTimer::timeout, this, [this] {
        if (--rechecks_left_ <= 0) recheck_.stop();
        FitIfFrameChanged();
    });
    WatchWindowHandle();
}

QMargins ScreenFit::KnownFrame(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (handle == nullptr || !handle->isVisible()) return {};
    return handle->frameMargins();
}

QMargins ScreenFit::EstimatedFrame(const QWidget* window) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return {};
    // A title bar of one line of text with room around it, a thin border
    // and a grip along the bottom: larger than most window managers draw.
    const int line = window->fontMetrics().height();
    QMargins frame(4, line + 16, 4, 8);
    for (const QWindow* other : QGuiApplication::topLevelWindows()) {
        if (other->isVisible()) frame = Larger(frame, other->frameMargins());
    }
    return frame;
}

void ScreenFit::Fit() {
    const QScreen* screen = window_->screen();
    if (screen == nullptr) return;
    const QRect area = UsableArea(screen);
    const QMargins known = KnownFrame(window_);
    const QMargins frame = known.isNull() ? EstimatedFrame(window_) : known;
    fitted_frame_ = frame;
    fitted_ = true;
    sizer_(area.size().shrunkBy(frame).expandedTo(QSize(1, 1)));

    // Where the frame's top-left corner goes.
    QPoint corner = area.topLeft();
    if (place_ == Place::Centre) {
        const QSize outer = window_->size().grownBy(frame);
        corner +=
            QPoint(std::max(0, (area.width() - outer.width()) / 2), std::max(0, (area.height() - outer.height()) / 2));
    }
    if (known.isNull()) {
        // Not framed yet: the window manager puts the frame's corner there
        // when it frames the window.
        window_->move(corner);
    } else {
        // Framed: the window itself goes inside the frame's corner. A move by
        // the frame's corner would reckon with Qt's own idea of the frame and
        // of the window's place, which can lag behind the window manager's
        // just after it framed the window, and put the window itself, not its
        // frame, at the corner.
        window_->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window_->size()));
    }
}

void ScreenFit::FitIfFrameChanged() {
    if (!fitted_) return;
    WatchWindowHandle();
    const QMargins known = KnownFrame(window_);
    if (known.isNull() || known == fitted_frame_) return;
    Fit();
}

void ScreenFit::WatchWindowHandle() {
    QWindow* handle = window_->windowHandle();
    if (handle == nullptr || handle == watched_handle_) return;
    if (watched_handle_) watched_handle_->removeEventFilter(this);
    watched_handle_ = handle;
    handle->installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Show:
                rechecks_left_ = kRechecks;
                recheck_.start();
                FitIfFrameChanged();
                break;
            case QEvent::Hide:
                recheck_.stop();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WinIdChange:
                FitIfFrameChanged();
                break;
            default:
                break;
        }
    } else if (watched == watched_handle_ && event->type() == QEvent::Expose) {
        FitIfFrameChanged();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform

// The meta-object code of this file's classes, compiled with it.
#include "moc_screen_fit.cpp"  // NOLINT(bugprone-suspicious-include)
