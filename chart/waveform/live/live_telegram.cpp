#include "chart/waveform/live/live_telegram.h"

namespace live {

std::optional<LiveTelegram> ReadLiveTelegram(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size != kTelegramBytes) return std::nullopt;
    LiveTelegram telegram;
    for (int t = 0; t < kTraceCount; ++t) {
        for (int i = 0; i < kSamplesPerTelegram; ++i) {
            const std::uint8_t* w = data + (std::size_t(t + 1) * kSamplesPerTelegram + std::size_t(i)) * 4;
            const std::uint32_t u =
                std::uint32_t(w[0]) | std::uint32_t(w[1]) << 8 | std::uint32_t(w[2]) << 16 | std::uint32_t(w[3]) << 24;
            telegram.traces[t][i] = static_cast<std::int32_t>(u);
        }
    }
    return telegram;
}

}  // namespace live
