#pragma once

// Texts on controls that take "&" as the mark of a shortcut letter: push
// buttons, check boxes, radio buttons, group boxes, tabs, menu items and
// labels with a buddy. The program's texts carry no shortcut letters, so
// every "&" in them is one to be shown: it is doubled, which the control
// shows as a single "&" and reads as no shortcut.
//
// Only for those controls: a plain label, a window title, a message box text
// or a tooltip shows "&&" as it stands.

#include <QString>

namespace platform {

QString ControlText(const QString& text);
// A UTF-8 text from the program's tables.
QString ControlText(const char* utf8);

}  // namespace platform
