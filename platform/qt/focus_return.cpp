#include "platform/qt/focus_return.h"

#include <QWidget>

namespace platform {

void FocusReturn::TurnOff(QWidget* scope, const std::function<void()>& turn_off) {
    QWidget* const window = scope != nullptr ? scope->window() : nullptr;
    QWidget* const focus = window != nullptr ? window->focusWidget() : nullptr;
    if (turn_off) turn_off();
    if (noted_ || focus == nullptr || !(focus == scope || scope->isAncestorOf(focus))) return;
    if (focus->isEnabled() && focus->isVisible()) return;
    starter_ = focus;
    stand_in_ = window->focusWidget();
    noted_ = true;
}

void FocusReturn::TurnOn(const std::function<void()>& turn_on) {
    if (turn_on) turn_on();
    if (!noted_) return;
    noted_ = false;
    QWidget* const starter = starter_.data();
    QWidget* const stand_in = stand_in_.data();
    starter_.clear();
    stand_in_.clear();
    if (starter == nullptr || !starter->isEnabled() || !starter->isVisible()) return;
    QWidget* const focus = starter->window()->focusWidget();
    if (focus == nullptr || focus == stand_in || focus == starter) starter->setFocus(Qt::OtherFocusReason);
}

}  // namespace platform
