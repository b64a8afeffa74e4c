#pragma once

// What the X server itself says about the windows of a test on a real
// display, through the X tools (xwininfo, xprop), and the tools that act on
// them (xdotool, wmctrl). Qt's own view of a window's frame can lag: a
// widget keeps the frame it knew at its last move or resize, so a window the
// window manager framed without moving it can look unframed to Qt for good.

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace test_support::x_server {

// What a tool printed; empty when it failed or took longer than 20 s.
QString ToolOutput(const QString& program, const QStringList& arguments);

// Whether a tool ran and ended with status 0 within 20 s.
bool RunTool(const QString& program, const QStringList& arguments);

QString Id(WId window);

// Whether the window is mapped and all its ancestors are.
bool Viewable(WId window);

// The frame the window manager drew around the window (_NET_FRAME_EXTENTS);
// none before it framed the window.
std::optional<QMargins> FrameExtents(WId window);

// Whether `window` is shown, framed by the window manager and viewable, as
// the X server has it.
bool Framed(const QWidget* window);

// The window's frame in screen coordinates as the window itself reckons it:
// its place grown by the frame its native window knows.
QRect FrameAsTheWindowSeesIt(const QWidget* window);

}  // namespace test_support::x_server
