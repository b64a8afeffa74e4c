#include "device/windows/mixed/mixed_io_values.h"

#include <climits>

namespace device::mixed_io {

std::uint8_t Pack(const Flags& flags) {
    std::uint8_t byte = 0;
    for (int i = 0; i < kDigitalChannels; ++i)
        if (flags[static_cast<size_t>(i)] == 1) byte = static_cast<std::uint8_t>(byte | 1u << i);
    return byte;
}

Flags Unpack(std::uint8_t byte) {
    Flags flags{};
    for (int i = 0; i < kDigitalChannels; ++i) flags[static_cast<size_t>(i)] = Bit(byte, i) ? 1 : 0;
    return flags;
}

int LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

int ClampAnalogOutput(long long value) {
    if (value < kAnalogOutputMin) return kAnalogOutputMin;
    if (value > kAnalogOutputMax) return kAnalogOutputMax;
    return static_cast<int>(value);
}

std::optional<int> ChannelOfSetButton(int id) {
    for (int k = 0; k < kAnalogChannels; ++k)
        if (kSetButtonIds[static_cast<size_t>(k)] == id) return k;
    return std::nullopt;
}

}  // namespace device::mixed_io
