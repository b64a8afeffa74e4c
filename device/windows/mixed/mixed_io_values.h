#pragma once

// The mixed I/O module's controls and plain conversions: 8 flags packed
// into a byte and back, the analog-output text read back as a number, and
// the limits of an analog set value. No widgets here.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace device::mixed_io {

inline constexpr int kDigitalChannels = 8;
inline constexpr int kAnalogChannels = 4;
// Coils written each cycle: DQ0-DQ7 and 8 to 15 as last read.
inline constexpr int kCoilsWritten = 16;
inline constexpr int kBitsRead = 16;
inline constexpr int kAnalogOutputMin = 0;
inline constexpr int kAnalogOutputMax = 32767;

inline constexpr int kFirstInputLed = 1031;
inline constexpr int kFirstOutputLed = 1049;
inline constexpr int kFirstOutputCheck = 1108;
// AI0-AI3 and AO0-AO3 in channel order.
inline constexpr std::array<int, kAnalogChannels> kAnalogInputEditIds = {1388, 1391, 1389, 1390};
inline constexpr std::array<int, kAnalogChannels> kAnalogOutputEditIds = {1396, 1397, 1398, 1399};
inline constexpr std::array<int, kAnalogChannels> kSetButtonIds = {1028, 1030, 1039, 1040};

using Flags = std::array<std::uint8_t, kDigitalChannels>;

// Flag i (when 1) to bit i, and back.
std::uint8_t Pack(const Flags& flags);
Flags Unpack(std::uint8_t byte);
inline bool Bit(std::uint8_t byte, int channel) { return (byte >> channel) & 1u; }

// The leading decimal integer of a text (blanks first, an optional sign),
// 0 when there is none; limited to the int range.
int LeadingInteger(std::string_view text);
// An analog output set value limited to 0..32767.
int ClampAnalogOutput(long long value);
// The channel that a set button sets: 0 to 3; none for the hidden buttons of
// channels 4 to 7 and any other id.
std::optional<int> ChannelOfSetButton(int id);

}  // namespace device::mixed_io
