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

// It reaches some of Qt's private slots by name. The first dialog checks
// them all; where one is missing, its action is handled without it (Delete
// by the dialog's own keys and menus, a folder by the look-in box's own
// handling, the sidebar's Remove not offered), and one warning goes to
// stderr.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;
class QObject;

namespace platform {

// On the user-interface thread, once, after the dialog's widgets exist.
void UseOwnedFileDialogActions(QFileDialog* dialog);

// The private slots that this Qt lacks, as the first dialog found them;
// nothing before a dialog was made.
std::optional<std::vector<std::string>> MissingFileDialogHooks();

// Tests: whether `target` has the private slot `slot` ("name(types)") is
// asked here instead of Qt; the next dialog checks again. An empty function
// asks Qt again.
using FileDialogHookLookup = std::function<bool(const QObject* target, const char* slot)>;
void SetFileDialogHookLookup(FileDialogHookLookup lookup);

}  // namespace platform
