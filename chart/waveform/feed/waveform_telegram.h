#pragma once

// The waveform telegram of the encoder and the motor drivers: the raw image
// of input registers 100 to 405, read as 153 little 32-bit words (word k is
// register 100 + 2k, low half, and register 101 + 2k, high half).
//
//   word 0, 1          header words the page does not use
//   word 2             running sample index of the telegram's first sample
//   word 3 + 25t + s   sample s (0 to 24) of trace t (0 to 5)
//
// One sample per millisecond: a telegram covers 25 ms.

#include <array>
#include <cstdint>

#include "device/link/device_registers.h"

namespace waveform {

inline constexpr int kTelegramFirstRegister = device::registers::kTelegramFirst;
inline constexpr int kTelegramRegisters = device::registers::kTelegramCount;  // 100 to 405
inline constexpr int kTelegramWords = kTelegramRegisters / 2;
inline constexpr int kTraceCount = 6;
inline constexpr int kSamplesPerTelegram = 25;
inline constexpr int kIndexWord = 2;
inline constexpr int kFirstSampleWord = 3;

struct WaveformTelegram {
    std::array<std::uint16_t, kTelegramRegisters> registers{};

    // Word k as an unsigned 32-bit value, low half from the lower register.
    std::uint32_t Word(int k) const {
        const std::size_t i = static_cast<std::size_t>(k) * 2;
        return static_cast<std::uint32_t>(registers[i]) | static_cast<std::uint32_t>(registers[i + 1]) << 16;
    }
    std::uint32_t RunningIndex() const { return Word(kIndexWord); }
    std::int32_t Sample(int trace, int sample) const {
        return static_cast<std::int32_t>(Word(kFirstSampleWord + kSamplesPerTelegram * trace + sample));
    }
    bool operator==(const WaveformTelegram&) const = default;
};

// The signed distance from index `from` to index `to`, taken modulo 2^32, so
// that a step across the end of the 32-bit range still counts as a step.
inline std::int32_t IndexDistance(std::uint32_t from, std::uint32_t to) { return static_cast<std::int32_t>(to - from); }

}  // namespace waveform
