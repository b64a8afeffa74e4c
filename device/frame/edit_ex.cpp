#include "device/frame/edit_ex.h"

#include "platform/qt/message_box.h"

#include <QKeyEvent>

CEditEx::CEditEx(QWidget* parent) : QLineEdit(parent) {}

void CEditEx::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    focus_text_ = text();
}

void CEditEx::keyReleaseEvent(QKeyEvent* event) {
    // The point of the main keyboard and the keypad's decimal key (a comma on
    // some keypads). A held key repeats presses, each with a release of its
    // own: only the real release counts.
    const bool point =
        event->key() == Qt::Key_Period || (event->key() == Qt::Key_Comma && (event->modifiers() & Qt::KeypadModifier));
    if (point && !event->isAutoRepeat() && text().startsWith(QLatin1Char('.'))) {
        setText(text().mid(1));
        platform::BoxRequest box;
        box.text = kLeadingPointText;
        box.buttons = platform::BoxButtons::Ok;
        platform::OpenMessageBox(box, this);
    }
    QLineEdit::keyReleaseEvent(event);
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_edit_ex.cpp"  // NOLINT(bugprone-suspicious-include)
