#pragma once

// Boxes and dialogs that are modal to one window only. Qt's own window
// modality blocks the owner's whole family of windows (its parent, the
// parent's other children), so that a debug window's box would also block the
// main window and every other debug window. Here a box or dialog is shown
// without Qt modality, above its owner's window, and while it is open that
// window alone takes no input (mouse, keys, wheel, drops); a click on it
// brings the box to the front. Every other window keeps working.
//
// A close request from the desktop to a window waits while a dialog that is
// run in a nested event loop (RunOwnedDialog) is open for that window or for
// a window it owns: the code that waits for the dialog's answer belongs to
// that window. Boxes that a worker waits for leave the close request alone;
// the window's closing cancels the worker's wait and closes the box.
//
// User-interface thread only.

class QDialog;
class QWidget;

namespace platform {

// Marks `owner`'s window as blocked by `dialog` while `dialog` is shown, until
// it finishes or goes. `nested`: the dialog runs in a nested event loop.
void BlockWindowWhileOpen(QDialog* dialog, QWidget* owner, bool nested);

// Whether a dialog run in a nested event loop (RunOwnedDialog) is open for
// `window` or for a window that `window` owns (its parent widget chain).
bool NestedDialogOpenFor(const QWidget* window);

// Runs `dialog` in a nested event loop, modal to `owner`'s window only, and
// returns its result. Without an owner it runs modal to the whole program.
int RunOwnedDialog(QDialog& dialog, QWidget* owner);

}  // namespace platform
