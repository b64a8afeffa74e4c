#pragma once

// The motor driver's process-data telegrams as the message page shows them,
// without widgets: 15 input values (input registers 0 to 29) and 5 output
// values (holding registers 0 to 9), each a signed 32-bit value, high word in
// the lower-numbered register; four of them (the two input status words and
// the two output control words) also as 32 LEDs. Control ids, labels in both
// languages and the decoding.

#include "platform/language.h"

#include <array>
#include <cstdint>
#include <string>

namespace device::vor_message {

constexpr int kSlotCount = 20;
constexpr int kInputSlots = 15;
constexpr int kInputRegisters = 30;   // input registers 0 to 29
constexpr int kOutputRegisters = 10;  // holding registers 0 to 9

struct Slot {
    int edit_id;
    int label_id;
    const char* en;
    const char* zh;
    bool has_grid;
};

const std::array<Slot, kSlotCount>& Slots();

// The slots that have an LED grid.
constexpr std::array<int, 4> kGridSlots = {4, 5, 18, 19};
// The control id of the LED of (slot, bit); -1 for a slot without a grid.
int LedId(int slot, int bit);

struct Heading {
    int id;
    const char* en;
    const char* zh;
};
const std::array<Heading, 6>& Headings();

// 1 English, any other value Chinese.
std::string TextOf(const char* en, const char* zh, Language language);

// One copy of the registers the page shows: input registers 0 to 29, then
// holding registers 0 to 9.
using Registers = std::array<std::uint16_t, kInputRegisters + kOutputRegisters>;
using Values = std::array<std::int32_t, kSlotCount>;
// Slot n from register pair n of the copy.
Values Decode(const Registers& registers);

}  // namespace device::vor_message
