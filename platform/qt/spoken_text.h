#pragma once

// Texts that a screen reader speaks without being asked: a new value or
// read-out of the focused control, and the results of work that ends on its
// own (a search, a recording, an upload).
//
// Orca speaks a change of the focused control's description as it comes, and
// a notification as it is shown, whichever window has the focus. A value it
// should hear goes out as the control's description for the moment of the
// change; controls whose accessible interface is our own give it then
// (SpokenDescription).

#include <QString>
#include <QWidget>
#include <optional>

namespace platform {

// Tells the accessibility interface that `control`'s description is `text`
// for this moment: a screen reader speaks it if `control` has the focus.
void SpeakAsDescription(QWidget* control, const QString& text);

// The text SpeakAsDescription is handing out for `control` just now.
std::optional<QString> SpokenDescription(const QWidget* control);

// Speaks `text` as a notification of `widget`'s window, whatever has the
// focus (nothing for an empty text). Called on the user-interface thread.
void Announce(QWidget* widget, const QString& text);

}  // namespace platform
