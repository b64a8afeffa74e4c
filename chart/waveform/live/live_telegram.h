#pragma once

// The datagram of the live-monitor stream: 640 bytes, eight rows of twenty
// little-endian 32-bit words. Row 0 holds the device's sample numbers, rows
// 1 to 6 the six traces as signed values, row 7 is not used. Any other
// size is not a telegram.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace live {

inline constexpr std::size_t kTelegramBytes = 640;
inline constexpr int kTelegramRows = 8;
inline constexpr int kSamplesPerTelegram = 20;
inline constexpr int kTraceCount = 6;

struct LiveTelegram {
    // traces[t][i]: sample i of trace t (rows 1 to 6).
    std::array<std::array<std::int32_t, kSamplesPerTelegram>, kTraceCount> traces{};
};

// Reads one datagram; nullopt unless it has exactly the telegram's size.
std::optional<LiveTelegram> ReadLiveTelegram(const std::uint8_t* data, std::size_t size);

}  // namespace live
