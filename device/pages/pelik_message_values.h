#pragma once

// What the encoder's process-data page shows, from one copy of the
// registers: input registers 0 to 13 and holding registers 0 and 1. The six
// input values and the control word are 32-bit, high half in the
// lower-numbered register; the status word and the control word also light
// one lamp per bit. No widgets here.

#include <array>
#include <cstdint>
#include <span>

namespace device::pelik_message {

inline constexpr int kInputCount = 14;
inline constexpr int kHoldingCount = 2;
inline constexpr int kValueCount = 7;  // six input values, then the control word
inline constexpr int kStatusValue = 5;
inline constexpr int kControlValue = 6;

// Ids of the value edits in value order.
inline constexpr std::array<int, kValueCount> kValueEditIds = {1401, 1402, 1403, 1404, 1405, 1407, 1471};
// Labels of the edits (the control word's is "控制").
inline constexpr std::array<const char*, kValueCount> kValueLabels = {
    "单圈位置(pu)", "多圈位置(lu)", "当前速度(lu/s)", "单圈原点偏移(pu)", "多圈原点偏移(lu)", "状态", "控制"};

// One copy of the registers the page shows.
struct Registers {
    std::array<std::uint16_t, kInputCount> input{};
    std::array<std::uint16_t, kHoldingCount> holding{};
};

std::array<std::int32_t, kValueCount> Values(const Registers& registers);

// Lamp ids: status bit 0 -> 1406, bits 1 to 31 -> 1408 to 1438; control bit
// k -> 1439 + k.
inline constexpr int StatusLampId(int bit) { return bit == 0 ? 1406 : 1407 + bit; }
inline constexpr int ControlLampId(int bit) { return 1439 + bit; }

inline constexpr bool LampOn(std::int32_t word, int bit) { return (static_cast<std::uint32_t>(word) >> bit) & 1u; }

}  // namespace device::pelik_message
