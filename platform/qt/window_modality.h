#pragma once

// Boxes and dialogs that are modal to one window only, and that never wait in
// a nested event loop. Qt's own window modality blocks the owner's whole
// family of windows (its parent, the parent's other children), and a nested
// loop makes a dialog opened earlier wait for every dialog opened after it,
// whatever window that belongs to. Here a box or dialog is shown without Qt
// modality, above its owner's window, and the call returns at once; what
// follows the answer runs when the answer comes. While the dialog is open its
// owner's window alone takes no input (mouse, keys, wheel, drops); a click on
// that window brings the dialog to the front. Every other window keeps
// working, and an answer takes effect at once whatever other windows have
// open.
//
// Each window keeps what it has open in one object of its own, which goes
// with the window: its open dialogs (the latest blocks it) and whether it is
// closing. The popups of a window (menus, drop-down lists, Qt's own menus of
// its fields included) close when the window begins to close or hides.
//
// User-interface thread only.

#include <functional>

class QDialog;
class QWidget;

namespace platform {

// Shows `dialog` above `owner`'s window, modal to that window only, and
// returns it at once. The dialog becomes a child of the owner's window unless
// it has a parent already, and is deleted after it finished. When it finishes
// while `owner` still exists, `then` runs with its result (QDialog::Accepted
// or QDialog::Rejected). Without an owner the dialog blocks the whole
// program until it finishes. A dialog opened with a `closer` (a widget of the
// owner's window) is ended by EndDialogsOpenedWith(closer).
// For a window that is closing (see EndOwnedDialogs) nothing opens: `then`
// runs with Rejected before this returns, the dialog is deleted, and the
// result is null.
QDialog* OpenOwnedDialog(QDialog* dialog, QWidget* owner, std::function<void(int result)> then = {},
                         const QWidget* closer = nullptr);

// Ends every box and dialog open for `window`, or for a dialog that one of
// them opened, the latest first, as its close box would (Rejected: Cancel or
// No); each one's `then` has run when this returns. A window calls this when
// it closes, so that nothing an open dialog would have done happens after.
// From then on the window counts as closing: until it is shown again, or
// until a close that it refused has ended, a box, dialog or file dialog asked
// for it or for anything inside it does not open but answers at once, as its
// close box would, exactly as if the closing had ended it. So a continuation
// that asks again gets the answer it gets for every box the closing ends, and
// nothing waits for an answer that never comes.
void EndOwnedDialogs(const QWidget* window);

// `owner`'s window (or a window it lies in) began to close.
bool IsWindowClosing(const QWidget* owner);

// Ends with `result` every dialog opened with `closer` that is still open.
void EndDialogsOpenedWith(const QWidget* closer, int result);

}  // namespace platform
