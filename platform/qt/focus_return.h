#pragma once

// The focus of a control that starts work, kept for it while the work runs.
//
// A control that is turned off hands its focus to the next control in its
// window (Qt cannot leave the focus on a control that is off), so a button
// that is off while its work runs loses the focus for good. FocusReturn notes
// the control that had the focus when the controls went off and where the
// focus went, and gives the focus back to it when the controls are on again,
// unless the user moved the focus meanwhile. A control that the work hides
// or leaves off does not get it back.
//
// User-interface thread only.

#include <QPointer>
#include <functional>

class QWidget;

namespace platform {

class FocusReturn {
public:
    // Runs `turn_off`, which turns controls of `scope`'s window off. When the
    // window's focus was on a control inside `scope` (or on `scope`) that
    // goes off, that control is noted; a note already taken stays.
    void TurnOff(QWidget* scope, const std::function<void()>& turn_off);

    // Runs `turn_on`, then gives the focus back to the noted control if it
    // is on and shown, and the focus is where the controls' going off put
    // it, or nowhere.
    void TurnOn(const std::function<void()>& turn_on);

private:
    QPointer<QWidget> starter_;
    QPointer<QWidget> stand_in_;
    bool noted_ = false;
};

}  // namespace platform
