#pragma once

// Context menus that never wait in a nested event loop. The menu pops up and
// the call returns at once; what the chosen item does runs when the item is
// triggered. A window's close request can therefore arrive and close the
// window while its menu is open: the menu closes with the window, and nothing
// that the menu would have done runs for a window that is gone.
//
// User-interface thread only.

#include <QPoint>
#include <functional>

class QAction;
class QMenu;

namespace platform {

// Pops `menu` up at the screen point `global` and returns at once. The menu
// must have a parent widget (the control it belongs to); it is deleted after
// it closed, or with its parent. It closes, chosen nothing, when its parent's
// window hides or closes. `then` runs with the triggered action (an item of
// the menu or of one of its submenus) while the parent exists; the items' own
// triggered() signals run as well.
void OpenPopupMenu(QMenu* menu, QPoint global, std::function<void(QAction* chosen)> then = {});

}  // namespace platform
