#pragma once

// Keeps a top-level window, together with the frame that the window manager
// puts around it, inside the available area of its screen. On Wayland, where
// the compositor places the windows and keeps the work area to itself, the
// window is only sized, for the output less room for panels.
//
// The frame is known only once the window manager has taken the window over
// (under X11: reparented it and set _NET_FRAME_EXTENTS), which happens after
// the window is shown. So the window is fitted before it is shown for an
// estimated frame, one that is rather too large than too small, and fitted
// again as soon as its real frame is known, and whenever the frame changes:
// the fitter looks at the frame on every show, move, resize and expose of
// the window, and, as a safety net for a window manager that sets the frame
// without moving the window, every 100 ms for the first seconds after each
// show. A frame that stays unchanged never refits, so sizes the user makes
// later stand.

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWindow>
#include <functional>

class QScreen;
class QWidget;

namespace platform {

class ScreenFit : public QObject {
    Q_OBJECT
public:
    // Where the frame goes: to the area's top-left corner, or to its centre.
    enum class Place { TopLeft, Centre };
    // Sizes the window for `room`, the available area less the frame; the
    // window must then be no larger than `room`.
    using Sizer = std::function<void(QSize room)>;

    // Watches `window` (a top-level widget), which owns the fitter.
    ScreenFit(QWidget* window, Place place, Sizer sizer);

    // Sizes and places the window for the frame as known, or as estimated
    // while the window manager has not given it one yet.
    void Fit();
    // The frame the last fit reckoned with.
    QMargins FittedFrame() const { return fitted_frame_; }

    // The part of the screen that windows may take: its available area, less
    // room for the desktop's panels where the platform (Wayland) does not
    // tell where they are.
    static QRect UsableArea(const QScreen* screen);
    // The window's frame once the window manager has given it one.
    static QMargins KnownFrame(const QWidget* window);
    // The frame a window of this program will get: the largest sides of the
    // frames its shown windows have, and no less than a common title bar and
    // border; nothing on platforms that draw no frames.
    static QMargins EstimatedFrame(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fits again when the known frame differs from the one last fitted for.
    void FitIfFrameChanged();
    void WatchWindowHandle();

    QWidget* window_;
    Place place_;
    Sizer sizer_;
    QMargins fitted_frame_;
    bool fitted_ = false;
    QPointer<QWindow> watched_handle_;
    QTimer recheck_;
    int rechecks_left_ = 0;
};

}  // namespace platform
