#pragma once

// The key rule of a tab page: Enter and Escape move the focus on to the next
// control instead of pressing a button or closing the window, and Alt+F4 is
// swallowed. A page's event filter asks here what to do with an event of
// one of its own controls.

class QEvent;
class QObject;
class QWidget;

namespace device {

enum class PageKeyAction {
    None,       // not the page's key: handle as usual
    Claim,      // a shortcut check for the key: accept it so it arrives as a key press
    Swallow,    // eat the key
    FocusNext,  // eat the key and move the focus on
};

PageKeyAction PageKeyFor(const QWidget& page, QObject* watched, QEvent* event);

}  // namespace device
