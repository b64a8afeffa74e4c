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
class QKeyEvent;
class QMenu;
class QWidget;

namespace platform {

// Pops `menu` up at the screen point `global` and returns at once. The menu
// must have a parent widget (the control it belongs to); it is deleted after
// it closed, or with its parent. It closes, chosen nothing, when its parent's
// window hides or begins to close, as every popup of a window does (see
// window_modality.h); for a window that is closing it is deleted at once and
// does not open. `then` runs with the triggered action (an item of the menu
// or of one of its submenus) while the parent exists; the items' own
// triggered() signals run as well.
void OpenPopupMenu(QMenu* menu, QPoint global, std::function<void(QAction* chosen)> then = {});

// Whether a key press asks for a context menu: the Menu key, or Shift+F10.
// Every window of the program answers both keys alike with
// RequestContextMenuByKey (an application-wide filter, installed at start),
// and a menu that the keyboard opened, ours or Qt's own (a field's Copy /
// Paste menu), pops up with its first item active.
bool IsContextMenuKey(const QKeyEvent& key);

// Asks `widget` for its context menu as the keyboard does, at its text
// cursor or its middle: a control without a menu of its own hands the
// request on to its parents, up to its window. Returns at once; does nothing
// while a popup is open (the desktop may have opened one for the Menu key
// already).
void RequestContextMenuByKey(QWidget* widget);

// Closes every popup that lies in `window` (or in a window inside it): the
// program's menus and Qt's own (a field's Copy / Select All menu, a
// drop-down list, a completer's list). Every window calls this through the
// application's filter (see window_modality.h) when it begins to close or
// hides: left open, a popup of a closed window would stay over the other
// windows and take the next click.
void ClosePopupsOf(const QWidget* window);

}  // namespace platform
