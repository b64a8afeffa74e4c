#pragma once

// Input registers that every device holds at the same addresses: the status
// block that each debug window reads first in every poll cycle, and the
// waveform telegram that the encoder and the motor drivers fill while a
// recording runs.

#include <array>

namespace device::registers {

// The status block, input registers 500 to 511.
inline constexpr int kStatusFirst = 500;
inline constexpr int kStatusCount = 12;
// Device temperature, unsigned 16 bits.
inline constexpr int kDeviceTemperature = 500;
// Power-on count, 32 bits, high half in 501 and low half in 502.
inline constexpr int kPowerOnCount = 501;
inline constexpr int kPowerOnCountLow = 502;
// Control-source word: 0 while the tool may command the device.
inline constexpr int kControlSource = 505;

// The waveform telegram, input registers 100 to 405.
inline constexpr int kTelegramFirst = 100;
inline constexpr int kTelegramLast = 405;
inline constexpr int kTelegramCount = kTelegramLast - kTelegramFirst + 1;

// A run of registers read in one request.
struct RegisterRun {
    int first;
    int count;
};
// The telegram in the three requests a window reads it with, in this order.
inline constexpr std::array<RegisterRun, 3> kTelegramReads = {{{100, 100}, {200, 100}, {300, 106}}};

}  // namespace device::registers
