#pragma once

// A group of status lights is one stop of Tab, as a tool bar or a group of
// radio buttons is: Tab enters the group on its current light and leaves it
// with the next press; inside, Right and Down move the focus to the next
// light, Left and Up to the one before, Home and End to the first and the
// last. Each light keeps its own name and state for a screen reader, which
// reads the light that the arrows move to. A click on a light makes it the
// group's current one.

#include <QLabel>
#include <vector>

namespace device {

// Makes `lights` (described LEDs, in the order a person reads them) one
// group; Tab visits them as one stop where the first of them stands in the
// window's order. Call after DescribeLed.
void GroupLeds(const std::vector<QLabel*>& lights);

// Whether `light` belongs to a group (its Tab stop is the group's).
bool IsGroupedLed(const QLabel* light);

}  // namespace device
