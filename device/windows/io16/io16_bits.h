#pragma once

// The 16/16 module's bit groups: 16 states packed into two bytes (bit i of
// byte k is state 8k + i) and back.

#include <array>
#include <cstdint>

namespace device::io16 {

inline constexpr int kChannels = 16;
using States = std::array<std::uint8_t, kChannels>;
using Bytes = std::array<std::uint8_t, 2>;

// States of 1 set their bit; any other value leaves it clear.
inline Bytes Pack(const States& states) {
    Bytes bytes{};
    for (int i = 0; i < kChannels; ++i) {
        if (states[static_cast<size_t>(i)] == 1)
            bytes[static_cast<size_t>(i / 8)] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    return bytes;
}

inline bool Bit(const Bytes& bytes, int channel) {
    return (bytes[static_cast<size_t>(channel / 8)] >> (channel % 8)) & 1u;
}

}  // namespace device::io16
