// Recording feed benchmark: the cost of one kept telegram in a short
// recording (100 slots, 2.5 s) and in a long one (800 slots, 20 s); the feed
// keeps its telegrams in a ring, so the long/short ratio should stay near 1
// (goal: at most 1.2). Beside it, a history that shifts every kept telegram
// up one slot per telegram, as a plain array of slots does, at 800 slots,
// and the unpacking of a full 20 s recording.
//
// Each side runs at least 200 ms per round; the figures are medians of the
// rounds, the ratios (ours / reference) medians of the paired rounds.

#include "bench/support/bench_timing.h"
#include "chart/waveform/feed/sample_store.h"
#include "chart/waveform/feed/telegram_feed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Telegram = std::array<std::uint16_t, waveform::kTelegramRegisters>;

Telegram TelegramAt(std::uint32_t index) {
    Telegram r{};
    for (std::size_t i = 6; i < r.size(); ++i) r[i] = static_cast<std::uint16_t>(index + i);
    r[4] = static_cast<std::uint16_t>(index & 0xFFFF);
    r[5] = static_cast<std::uint16_t>(index >> 16);
    return r;
}

// Recordings of `telegrams` through the feed, N + 2 kept telegrams each.
class FeedRun {
public:
    explicit FeedRun(int telegrams) : telegrams_(telegrams), feed_([this] { return now_; }) {
        for (int i = 0; i < telegrams + 2; ++i) inputs_.push_back(TelegramAt(1000 + 25u * static_cast<unsigned>(i)));
    }
    bench::Side Side() {
        return {[this](long long recordings) { Run(recordings); }, static_cast<double>(telegrams_ + 2)};
    }
    const waveform::TelegramFeed& Feed() const { return feed_; }

    void Run(long long recordings) {
        for (long long rec = 0; rec < recordings; ++rec) {
            feed_.Begin(telegrams_);
            for (const Telegram& telegram : inputs_) {
                now_ += std::chrono::milliseconds(25);
                if (feed_.Feed(telegram.data(), 306) == waveform::FeedResult::Complete) ++completed_;
            }
        }
    }
    long long Completed() const { return completed_; }

private:
    int telegrams_;
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    waveform::TelegramFeed feed_;
    std::vector<Telegram> inputs_;
    long long completed_ = 0;
};

// The same recordings kept in a plain array of slots that moves every kept
// telegram up one slot per telegram.
class ShiftingRun {
public:
    explicit ShiftingRun(int telegrams) : telegrams_(telegrams), slots_(900), input_(TelegramAt(5000)) {}
    bench::Side Side() {
        return {[this](long long recordings) { Run(recordings); }, static_cast<double>(telegrams_ + 2)};
    }

    void Run(long long recordings) {
        for (long long rec = 0; rec < recordings; ++rec) {
            std::fill(slots_.begin(), slots_.end(), waveform::WaveformTelegram{});
            for (int i = 0; i < telegrams_ + 2; ++i) {
                std::copy(input_.begin(), input_.end(), slots_[0].registers.begin());
                for (int k = telegrams_ + 2; k >= 0; --k)
                    slots_[static_cast<std::size_t>(k) + 1] = slots_[static_cast<std::size_t>(k)];
            }
        }
    }
    std::uint32_t Oldest() const { return slots_[static_cast<std::size_t>(telegrams_) + 2].RunningIndex(); }

private:
    int telegrams_;
    std::vector<waveform::WaveformTelegram> slots_;
    Telegram input_;
};

}  // namespace

int main() {
    constexpr int kShort = 100;
    constexpr int kLong = 800;

    FeedRun shortFeed(kShort);
    FeedRun longFeed(kLong);
    ShiftingRun shifting(kLong);
    const bench::Comparison lengths = bench::Compare(longFeed.Side(), shortFeed.Side());
    const bench::Comparison ring = bench::Compare(longFeed.Side(), shifting.Side());

    // Unpacking the last long recording.
    auto store = std::make_unique<waveform::ChannelSampleStore>();
    int unpacked = 0;
    const double unpackSeconds = bench::PerUnit({[&](long long runs) {
        for (long long i = 0; i < runs; ++i)
            unpacked = waveform::UnpackRecording(longFeed.Feed().History(), kLong, *store);
    }});
    if (shortFeed.Completed() == 0 || longFeed.Completed() == 0 || shifting.Oldest() != 5000 ||
        unpacked != kLong * waveform::kSamplesPerTelegram) {
        std::fprintf(stderr, "recording_feed: the runs did not record what they should\n");
        return 1;
    }

    std::printf("recording_feed: each side at least %.0f ms per round, medians of %d rounds\n",
                bench::kMinimumRun.count() * 1000, bench::kRounds);
    std::printf("feed per kept telegram: %d slots %.1f ns, %d slots %.1f ns\n", kShort, lengths.reference * 1e9, kLong,
                lengths.ours * 1e9);
    std::printf("shifting history per telegram (for scale): %d slots %.1f ns\n", kLong, ring.reference * 1e9);
    std::printf("unpacking a 20 s recording (20,000 samples x 7): %.3f ms\n", unpackSeconds * 1e3);
    std::printf("ratio feed long/short: %.2f (goal <= 1.2)\n", lengths.ratio);
    std::printf("ratio ring/shifting at %d slots: %.4f\n", kLong, ring.ratio);
    return 0;
}
