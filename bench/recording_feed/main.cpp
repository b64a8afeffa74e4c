// Recording feed benchmark: the cost of one kept telegram in a short
// recording (100 slots, 2.5 s) and in a long one (800 slots, 20 s), measured
// in the same run; the feed keeps its telegrams in a ring, so the long/short
// ratio should stay near 1 (goal: at most 1.2). For scale, the same run also
// times a feed that shifts the whole history by one slot per telegram, as a
// plain array of slots does, and the unpacking of a full 20 s recording.

#include "chart/waveform/feed/sample_store.h"
#include "chart/waveform/feed/telegram_feed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::array<std::uint16_t, waveform::kTelegramRegisters> TelegramAt(std::uint32_t index) {
    std::array<std::uint16_t, waveform::kTelegramRegisters> r{};
    for (std::size_t i = 6; i < r.size(); ++i) r[i] = static_cast<std::uint16_t>(index + i);
    r[4] = static_cast<std::uint16_t>(index & 0xFFFF);
    r[5] = static_cast<std::uint16_t>(index >> 16);
    return r;
}

// Nanoseconds per kept telegram over `recordings` recordings of `telegrams`.
double FeedNsPerTelegram(int telegrams, int recordings) {
    auto now = Clock::time_point{} + std::chrono::hours(1);
    waveform::TelegramFeed feed([&now] { return now; });
    std::vector<std::array<std::uint16_t, waveform::kTelegramRegisters>> inputs;
    inputs.reserve(static_cast<std::size_t>(telegrams) + 2);
    for (int i = 0; i < telegrams + 2; ++i) inputs.push_back(TelegramAt(1000 + 25u * static_cast<unsigned>(i)));
    long long kept = 0;
    const auto start = Clock::now();
    for (int rec = 0; rec < recordings; ++rec) {
        feed.Begin(telegrams);
        for (const auto& telegram : inputs) {
            now += std::chrono::milliseconds(25);
            feed.Feed(telegram.data(), 306);
            ++kept;
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return ns / static_cast<double>(kept);
}

// A history that moves every kept telegram up one slot per telegram.
double ShiftingNsPerTelegram(int telegrams, int recordings) {
    std::vector<waveform::WaveformTelegram> slots(900);
    const auto input = TelegramAt(5000);
    long long kept = 0;
    const auto start = Clock::now();
    for (int rec = 0; rec < recordings; ++rec) {
        std::fill(slots.begin(), slots.end(), waveform::WaveformTelegram{});
        for (int i = 0; i < telegrams + 2; ++i) {
            std::copy(input.begin(), input.end(), slots[0].registers.begin());
            for (int k = telegrams + 2; k >= 0; --k)
                slots[static_cast<std::size_t>(k) + 1] = slots[static_cast<std::size_t>(k)];
            ++kept;
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return ns / static_cast<double>(kept);
}

}  // namespace

int main() {
    constexpr int kShort = 100;
    constexpr int kLong = 800;
    // Warm-up, then the same number of kept telegrams for both lengths.
    FeedNsPerTelegram(kShort, 20);
    const double shortNs = FeedNsPerTelegram(kShort, 800);
    const double longNs = FeedNsPerTelegram(kLong, 100);
    const double shiftShortNs = ShiftingNsPerTelegram(kShort, 80);
    const double shiftLongNs = ShiftingNsPerTelegram(kLong, 10);

    auto now = Clock::time_point{} + std::chrono::hours(1);
    waveform::TelegramFeed feed([&now] { return now; });
    feed.Begin(kLong);
    for (int i = 0; i < kLong + 2; ++i) {
        now += std::chrono::milliseconds(25);
        const auto t = TelegramAt(1000 + 25u * static_cast<unsigned>(i));
        feed.Feed(t.data(), 306);
    }
    auto store = std::make_unique<waveform::ChannelSampleStore>();
    constexpr int kUnpackRuns = 50;
    const auto start = Clock::now();
    for (int i = 0; i < kUnpackRuns; ++i) waveform::UnpackRecording(feed.History(), kLong, *store);
    const double unpackMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kUnpackRuns;

    std::printf("feed per kept telegram: %d slots %.1f ns, %d slots %.1f ns\n", kShort, shortNs, kLong, longNs);
    std::printf("shifting history per telegram (for scale): %d slots %.1f ns, %d slots %.1f ns\n", kShort, shiftShortNs,
                kLong, shiftLongNs);
    std::printf("unpacking a 20 s recording (20,000 samples x 7): %.3f ms\n", unpackMs);
    std::printf("feed long/short ratio %.2f (goal <= 1.2)\n", longNs / shortNs);
    std::printf("ring/shifting ratio at %d slots %.3f\n", kLong, longNs / shiftLongNs);
    return 0;
}
