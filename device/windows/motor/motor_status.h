#pragma once

// The motor driver's status display without widgets: the values one poll
// cycle reads, the LED of each status bit and its colour, the homing state's
// texts and colours with the blink on homing errors, and the smoothing of
// the DC bus voltage.

#include "platform/language.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace device::motor {

// The values of one poll cycle, all taken from one copy of the register
// image, so that the display never mixes two cycles.
struct MotorStatus {
    std::int32_t actual_position = 0;
    std::int32_t actual_velocity = 0;
    std::int32_t actual_load = 0;
    std::int32_t following_error = 0;
    std::uint32_t drive_status_word = 0;
    int homing_state = 0;                  // low byte of input register 11
    std::array<std::int32_t, 7> unseen{};  // input registers 14 to 27, not shown by the window
    std::int32_t device_temperature = 0;   // input register 500, unsigned 16 bits
    std::int32_t power_on_count = 0;       // 501:502
    std::int32_t dc_bus_millivolts = 0;    // 506:507
    std::int32_t driver_temperature = 0;   // 508:509
    std::uint16_t control_source = 0;      // 505

    bool operator==(const MotorStatus&) const = default;
};

// Register-image entries 0 to 511 (input registers) are enough; `image`
// starts at entry 0.
MotorStatus DecodeStatus(std::span<const std::uint16_t> image);

// The colour an LED shows.
enum class LedColour { Grey, Green, Cyan, Orange, Red };

struct StatusLed {
    int bit;
    int led_id;
    int caption_id;
    const char* en;
    const char* zh;
};

// The 26 status bits that have an LED, in bit order. Bits 6, 7, 13, 14, 15
// and 27 have none.
const std::array<StatusLed, 26>& StatusLeds();
// Bits 0-15 green, 16-22 cyan, 23 orange, 24-31 red.
LedColour OnColourOfBit(int bit);
// What the LED of `bit` shows for a status word.
LedColour LedColourFor(std::uint32_t status_word, int bit);

// Homing state: 0 to 14 have texts; any other code gets the out-of-range
// text.
std::string HomingText(int code, Language language);

// How the homing edit is painted.
enum class HomingColour { White = 0, Green = 1, Amber = 2, Orange = 3, Red = 4 };
struct Rgb {
    int r;
    int g;
    int b;
    bool operator==(const Rgb&) const = default;
};
struct HomingPaint {
    Rgb background;
    Rgb text;
};
HomingPaint PaintOf(HomingColour colour);
// The colour a state takes: 1-4 amber, 5 green, 6-14 red (blinking), other
// codes white.
HomingColour TargetColour(int code);

// The colour of the homing edit, one step per display tick (100 ms). A
// homing error blinks with a period of 11 ticks, red on the first five and
// white on the next six; other states take their colour within a period and
// keep it; state 0 turns white at the next tick.
class HomingBlinker {
public:
    // One tick with the current state; returns the colour to show.
    HomingColour Tick(int state);
    HomingColour Colour() const { return colour_; }
    int Counter() const { return counter_; }

private:
    HomingColour colour_ = HomingColour::White;
    int counter_ = 0;
};

// The DC bus display moves 30 % of the way to each new reading per tick, in
// single precision. Values are in thousandths of a volt.
class DcBusSmoother {
public:
    // After connecting: the reading is shown as it is.
    std::string Start(std::int32_t millivolts);
    // A tick: the text to show, or nothing when the reading equals the shown
    // value.
    std::optional<std::string> Tick(std::int32_t millivolts);
    std::int32_t Shown() const { return shown_; }

private:
    std::int32_t shown_ = -1;
};

// "%.2f" of a value in volts.
std::string FormatVolts(float volts);

}  // namespace device::motor
