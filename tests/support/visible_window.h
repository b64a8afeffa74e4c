#pragma once

// Finds an open box or dialog by its class. Boxes and dialogs are modal to
// their owner's window only, not to the program, so they are not the
// application's active modal widget.

#include <QApplication>
#include <QWidget>

namespace test_support {

// The first visible window of class T, or null.
template <class T>
T* VisibleWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<T*>(w);
        if (window && window->isVisible()) return window;
    }
    return nullptr;
}

}  // namespace test_support
