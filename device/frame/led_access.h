#pragma once

// What the desktop's accessibility interface reads from an LED: its meaning
// as its name, the meaning of the colour it shows as its description, "on"
// (any colour but grey) as its checked state, and a change of either
// announced as it happens. SetLed announces through AnnounceLed. A
// described LED takes the focus (Tab reaches it, or its group as one stop,
// see led_group.h; the style's focus frame marks it), where a screen reader
// reads its name and state and speaks each new state.

#include "device/frame/led_images.h"
#include "platform/language.h"

#include <QString>
#include <initializer_list>
#include <utility>

class QLabel;

namespace device {

// A colour of an LED and what it means, in the window's language.
using LedMeaning = std::pair<Led, QString>;

// Makes `led` read by the accessibility interface: `meaning` names it
// ("DI0 input"); `states` tells what its colours mean where they say more
// than on and off. Call before the LED is first shown.
void DescribeLed(QLabel* led, const QString& meaning, Language language, std::initializer_list<LedMeaning> states = {});

// Makes `caption`, the text shown beside a described LED whose name holds
// it already, part of that LED for the accessibility interface: a screen
// reader meets each light once, by its name and state, and not its caption
// again as loose text (which Orca, in a dialog, also looks for among the
// window's every object on each key). The caption stays on screen as it is.
// Call before the window is first shown. Returns `caption`.
QLabel* CaptionLed(QLabel* caption);

// The state an LED shows, in words of the language it was described in
// (empty for a label that is no described LED).
QString LedStateText(const QLabel* led);

// Tells the accessibility interface that `led` changed from `before` to
// what it shows now.
void AnnounceLed(QLabel* led, Led before);

}  // namespace device
