#pragma once

// Qt's own file dialog offers actions that ask in Qt's own boxes (Delete,
// going to a folder that is gone) and menus that wait in a nested event loop
// (the views' and the sidebar's right-click menus, the column header's menu,
// the scroll bars' menus, drags). Those boxes block every window of the
// program, and the loops make every other window's dialog wait. This takes
// them out of one dialog: its menus are shown without waiting and offer
// only what asks no question of Qt's (Rename, Show hidden files, New
// Folder; Remove in the sidebar), Delete is left out, a folder that is gone
// is told in a box modal to the dialog alone, and nothing is dragged.

class QFileDialog;

namespace platform {

// On the user-interface thread, once, after the dialog's widgets exist.
void UseOwnedFileDialogActions(QFileDialog* dialog);

}  // namespace platform
