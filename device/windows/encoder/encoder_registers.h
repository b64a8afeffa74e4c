#pragma once

// The absolute encoder's register map and the window's plain logic: the
// values it shows, its 32 status LEDs with their colours, the text of the
// automatic-calibration state and the command word of its held buttons.
// No widgets here.

#include "device/frame/led_images.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace device::encoder {

// Input registers read every cycle (and as the probe): 0 to 31.
inline constexpr int kValueRegisterCount = 32;
// Holding registers written every cycle while commands are allowed: the
// command word in 0:1 and 2 to 9 as read on connecting.
inline constexpr int kWrittenHoldingCount = 10;

// The five 32-bit values of input registers 2j:2j+1 (high half first).
enum class Value { SingleTurn = 0, MultiTurn = 1, Speed = 2, SingleTurnOffset = 3, MultiTurnOffset = 4 };
inline constexpr int kValueCount = 5;

// What one cycle's read of input registers 0 to 13 gives the screen.
struct Readings {
    std::array<std::int32_t, kValueCount> values{};
    std::uint32_t status = 0;       // input 10 << 16 | input 11
    std::uint32_t calibration = 0;  // input 12 << 16 | input 13
};
// From input registers 0 to 13 (at least 14 entries).
Readings ReadingsFrom(std::span<const std::uint16_t> inputs);

// One status LED: the bit it shows, its control id, its label and the image
// of a set bit. Bits 3 to 6 have none.
struct StatusLed {
    int bit;
    int id;
    std::string label;
    Led on;
};
const std::array<StatusLed, 28>& StatusLeds();
// The image an LED of `led` shows for the word.
inline Led LedFor(const StatusLed& led, std::uint32_t word) { return (word >> led.bit) & 1u ? led.on : Led::Grey; }

// The text of edit 1131 for the calibration word: the state is its high
// half (input register 12). Only states 0 to 3 have a text; any other state
// is shown as its number.
std::string CalibrationText(std::uint32_t calibration_word);

// The momentary buttons: slot i sets command bit i while held.
struct CommandButton {
    int slot;
    int id;
    const char* label;
    bool visible;
};
inline constexpr std::array<CommandButton, 4> kCommandButtons = {{
    {0, 1028, "设置单圈原点", true},
    {1, 1029, "设置多圈原点", true},
    {2, 1143, "解除报警", true},
    {3, 1142, "预留", false},
}};

// The command word of the held flags (flag i != 0 sets bit i).
std::uint32_t CommandWord(std::span<const int> held);
// Holding registers 0 and 1 for a command word: bits 16-31, bits 0-15.
inline std::array<std::uint16_t, 2> CommandRegisters(std::uint32_t word) {
    return {static_cast<std::uint16_t>(word >> 16), static_cast<std::uint16_t>(word & 0xFFFFu)};
}

}  // namespace device::encoder
