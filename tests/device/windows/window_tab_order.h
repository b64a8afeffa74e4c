#pragma once

// What a round of Tab through a debug window must be, for the offscreen and
// the real-display tests alike: the window kinds (the motor driver in each
// of its families), the controls Tab can reach, and the check of a round.

#include "device/frame/debug_window_frame.h"
#include "device/windows/window_registry.h"

#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace window_tab_order {

struct TabKind {
    device::WindowFamily family;
    std::uint8_t sub_model;  // the motor driver's family
    const char* name;
};
constexpr TabKind kTabKinds[] = {{device::WindowFamily::DigitalIo16, 1, "16/16 I/O"},
                                 {device::WindowFamily::MixedIo, 1, "mixed I/O"},
                                 {device::WindowFamily::Encoder, 1, "encoder"},
                                 {device::WindowFamily::MotorDriver, 1, "motor driver VOR_K"},
                                 {device::WindowFamily::MotorDriver, 2, "motor driver VOR_L"},
                                 {device::WindowFamily::MotorDriver, 3, "motor driver VORZ"}};

inline std::string Describe(const QWidget* widget) {
    if (widget == nullptr) return "nothing";
    return std::string(widget->metaObject()->className()) + " '" + widget->objectName().toStdString() + "'";
}

// The controls of the window that Tab can reach now: shown, enabled and
// taking the focus by Tab (a control that hands its focus to another counts
// as that one).
inline std::vector<QWidget*> Reachable(const QWidget& window) {
    std::vector<QWidget*> found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window || !widget->isVisible() || !widget->isEnabled()) continue;
        if ((widget->focusPolicy() & Qt::TabFocus) == 0 || widget->focusProxy() != nullptr) continue;
        found.push_back(widget);
    }
    return found;
}

// A round of Tab that began on the page tabs, backwards: Shift+Tab from the
// page tabs visits the same controls in the other order.
inline std::vector<QWidget*> Reversed(const std::vector<QWidget*>& round) {
    if (round.empty()) return {};
    std::vector<QWidget*> back(round.rbegin() + 1, round.rend());
    back.push_back(round.back());
    return back;
}

// The first problem of a round of Tab presses that began on the page tabs,
// one press per reachable control; empty when it has none. The round runs
// through the shown page, then the window's own controls, and ends on the
// page tabs, every reachable control once.
inline std::string CheckRound(const device::DebugWindowFrame& window, const std::vector<QWidget*>& reachable,
                              const std::vector<QWidget*>& round) {
    QTabWidget* tabs = window.Tabs();
    QWidget* page = tabs->currentWidget();
    if (round.empty() || round.back() != tabs->tabBar()) {
        return "the round ends on " + Describe(round.empty() ? nullptr : round.back()) + ", not the page tabs";
    }
    std::set<QWidget*> seen;
    bool own_reached = false;
    for (std::size_t i = 0; i < round.size(); ++i) {
        QWidget* at = round[i];
        const std::string where = " at press " + std::to_string(i + 1);
        if (std::find(reachable.begin(), reachable.end(), at) == reachable.end()) {
            return Describe(at) + " is no control Tab should reach" + where;
        }
        if (!seen.insert(at).second) return Describe(at) + " reached twice" + where;
        if (at == tabs->tabBar()) continue;
        const bool on_page = page != nullptr && page->isAncestorOf(at);
        if (!on_page && tabs->isAncestorOf(at)) return Describe(at) + " lies on a page not shown" + where;
        if (on_page && own_reached) return Describe(at) + " of the page after the window's own controls" + where;
        own_reached = own_reached || !on_page;
    }
    if (!own_reached) return "the round never reaches the window's own controls";
    return "";
}

}  // namespace window_tab_order
