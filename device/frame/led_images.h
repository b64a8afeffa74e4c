#pragma once

// The five 16 x 16 LED images of the debug windows, keyed by the ids of
// their bitmaps: 152 grey (off), 153 green (on), 154 red, 165 amber, 166
// cyan. They are drawn once per process.

#include <QPixmap>

class QLabel;

namespace device {

enum class Led { Grey = 152, Green = 153, Red = 154, Amber = 165, Cyan = 166 };

const QPixmap& LedImage(Led led);

// Sets the image on an LED static unless it already shows it; true when it
// changed.
bool SetLed(QLabel* label, Led led);
// The image an LED static shows (Grey when none was set).
Led LedOf(const QLabel* label);

}  // namespace device
