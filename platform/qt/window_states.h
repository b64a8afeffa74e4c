#pragma once

// What a top-level window does when the desktop maximizes it (a title bar's
// button, a key of the window manager, the window's own request). A window of
// fixed size, a box above all, keeps its size: it offers no maximize, and
// a request that comes all the same is taken back at once. A window that can
// be resized takes the size the desktop gives it while maximized, a limit to
// its size notwithstanding, and gets its limit back when restored.
//
// On Wayland a window drawn at a size other than the one a maximized state
// was configured with ends the program's connection to the compositor, and
// Qt's own title bar there offers maximize to every window, whatever its
// flags say. There a fixed window taken back is hidden and shown again: the
// compositor's maximized state goes with the surface it was asked for.
//
// User-interface thread only.

class QWidget;

namespace platform {

// Watches `window` (a top-level widget with its native window made) from
// now on; a second call for the same window does nothing.
void KeepSizeWhenMaximized(QWidget* window);

// Whether `window` cannot be resized: its least and largest sizes are one.
bool HasFixedSize(const QWidget* window);

}  // namespace platform
