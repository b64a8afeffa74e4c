#pragma once

// Texts that a screen reader speaks without being asked: a new value or
// read-out of the focused control, and the results of work that ends on its
// own (a search, a recording, an upload).
//
// Orca speaks a notification as it is shown, whichever window has the focus;
// it speaks no change of a text, name or description that Qt's bridge sends
// for a control (the text changes without typing, the rest carry no text).

#include <QString>

class QWidget;

namespace platform {

// Speaks `text` as a notification of `widget`'s window (nothing for an empty
// text). Called on the user-interface thread.
void Announce(QWidget* widget, const QString& text);

// The same while `widget` has the focus; nothing otherwise.
void AnnounceIfFocused(QWidget* widget, const QString& text);

}  // namespace platform
