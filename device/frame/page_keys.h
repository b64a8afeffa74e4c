#pragma once

// The key rule of a tab page: Enter on a push button presses it; on any other
// control Enter moves the focus on to the next control instead of closing
// the window. Escape does nothing: it neither closes the window nor presses
// a button. Alt+F4 is swallowed. A grid's cell editor keeps its own Enter and
// Escape, which end and cancel the edit. A page's event filter asks here
// what to do with an event of one of its own controls.

#include <QEvent>
#include <QKeyEvent>
#include <optional>

class QObject;
class QWidget;

namespace device {

enum class PageKeyAction {
    None,       // not the page's key: handle as usual
    Claim,      // a shortcut check for the key: accept it so it arrives as a key press
    Swallow,    // eat the key
    Press,      // eat the key and press the push button that has it
    FocusNext,  // eat the key and move the focus on
};

PageKeyAction PageKeyFor(const QWidget& page, QObject* watched, QEvent* event);

// Enter on an enabled push button: presses it as a short click does (a key
// held down presses it once) and returns true; false for any other key or
// control.
bool PressButtonOnEnter(QObject* target, const QKeyEvent& key);

// Applies the rule in a page's event filter: the filter's answer, or nothing
// for an event that the rule leaves alone. focus_next moves the focus on (the
// page's own focusNextChild, which only the page may call).
template <class FocusNext>
std::optional<bool> FilterPageKey(const QWidget& page, QObject* watched, QEvent* event, FocusNext&& focus_next) {
    switch (PageKeyFor(page, watched, event)) {
        case PageKeyAction::Claim:
            event->accept();
            return false;
        case PageKeyAction::Press:
            PressButtonOnEnter(watched, *static_cast<const QKeyEvent*>(event));
            return true;
        case PageKeyAction::FocusNext:
            focus_next();
            return true;
        case PageKeyAction::Swallow:
            return true;
        case PageKeyAction::None:
            break;
    }
    return std::nullopt;
}

}  // namespace device
