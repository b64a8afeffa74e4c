#pragma once

// A row of 32 LED statics for the bits of one 32-bit word: the top row holds
// bits 15 to 0 from left to right, the bottom row bits 31 to 16, with a double
// gap between bits 8 and 7 (24 and 23) and the bit numbers 15, 8, 7, 0 and
// 31, 24, 23, 16 above them.

#include "platform/language.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;

namespace device {

class LedBitGrid : public QWidget {
    Q_OBJECT
public:
    // `id_of_bit` names each LED static (its objectName).
    LedBitGrid(const std::function<int(int bit)>& id_of_bit, QWidget* parent = nullptr);

    QLabel* Led(int bit) const { return leds_[static_cast<std::size_t>(bit)]; }
    // Names each LED by `word` and its bit for the accessibility interface.
    void Describe(const QString& word, Language language);
    // Green for a set bit, grey for a clear one; only changed images are set.
    void Show(std::int32_t value);

private:
    std::array<QLabel*, 32> leds_{};
};

}  // namespace device
