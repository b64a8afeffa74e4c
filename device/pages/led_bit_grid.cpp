#include "device/pages/led_bit_grid.h"

#include "device/frame/led_access.h"
#include "device/frame/led_group.h"
#include "device/frame/led_images.h"

#include <QGridLayout>
#include <QLabel>

namespace device {

namespace {

// Grid column of a bit within its row of 16 (leftmost: the highest bit), with
// one spare column as the gap between bit 8 and bit 7 of the row.
int ColumnOf(int bit_in_row) {
    const int from_left = 15 - bit_in_row;
    return from_left < 8 ? from_left : from_left + 1;
}

}  // namespace

LedBitGrid::LedBitGrid(const std::function<int(int bit)>& id_of_bit, QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setColumnMinimumWidth(8, 10);
    for (int row = 0; row < 2; ++row) {
        const int base = row == 0 ? 0 : 16;
        for (int marker : {15, 8, 7, 0}) {
            auto* number = new QLabel(QString::number(base + marker), this);
            grid->addWidget(number, row * 2, ColumnOf(marker), Qt::AlignCenter);
        }
        for (int b = 0; b < 16; ++b) {
            const int bit = base + b;
            auto* led = new QLabel(this);
            led->setObjectName(QString::number(id_of_bit(bit)));
            SetLed(led, device::Led::Grey);
            leds_[static_cast<std::size_t>(bit)] = led;
            grid->addWidget(led, row * 2 + 1, ColumnOf(b));
        }
    }
}

void LedBitGrid::Describe(const QString& word, Language language) {
    for (int bit = 0; bit < 32; ++bit) {
        const QString name = QString::fromUtf8(Pick(language, "%1, bit %2", "%1 位%2")).arg(word).arg(bit);
        DescribeLed(leds_[static_cast<std::size_t>(bit)], name, language);
    }
    // The 32 lights are one stop of Tab, read row by row as shown.
    if (!IsGroupedLed(leds_[0])) {
        std::vector<QLabel*> group;
        for (int bit = 15; bit >= 0; --bit) group.push_back(leds_[static_cast<std::size_t>(bit)]);
        for (int bit = 31; bit >= 16; --bit) group.push_back(leds_[static_cast<std::size_t>(bit)]);
        GroupLeds(group);
    }
}

void LedBitGrid::Show(std::int32_t value) {
    const auto word = static_cast<std::uint32_t>(value);
    for (int bit = 0; bit < 32; ++bit) {
        SetLed(leds_[static_cast<std::size_t>(bit)],
               ((word >> bit) & 1u) != 0 ? device::Led::Green : device::Led::Grey);
    }
}

}  // namespace device

// The meta-object code of this file's classes, compiled with it.
#include "moc_led_bit_grid.cpp"  // NOLINT(bugprone-suspicious-include)
