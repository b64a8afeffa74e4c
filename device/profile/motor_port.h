#pragma once

// Which Modbus port a motor driver listens on, and which parameter table its
// family uses. Plain functions of the ConnectionInfo fields, no Qt.

#include <cstdint>
#include <string_view>

namespace device::motor {

constexpr int kLegacyPort = 502;
constexpr int kDefaultPort = 50002;
// The one firmware that still answers on the standard Modbus port.
constexpr std::string_view kLegacyFirmware = "1.0.2";

// Compares two dotted version texts number by number: each number is read up
// to the next '.' or the end as number := number x 10 + (character code - 48),
// so any character counts (a letter or blank makes the number differ); a text
// already at its end gives 0, so "1.0.2" equals "1.0.2.0" and "01.0.2".
// Numbers saturate instead of overflowing on long texts; this keeps every
// comparison with a short version text exact.
bool SameVersion(std::string_view a, std::string_view b);

// 502 when the firmware text equals "1.0.2" number by number, else 50002.
int PortForFirmware(std::string_view firmware);

// Sub-model byte 1, 2, 3 (VOR_K, VOR_L, VORZ) -> TableType 4, 5, 6; any other
// value -> 0 (no table type).
int TableTypeForSubModel(std::uint8_t sub_model);

}  // namespace device::motor
