// Telegram sequences through the recording feed: every read result, index
// step and call timing the window could hand over, and the unpacking of each
// recording that completes.
//
// Input: byte 0 picks the duration; then records of 6 bytes: a flags byte
// (bit 0: the cycle's read failed, bit 1: the call comes within the same
// millisecond, bit 2: the step is taken as an absolute index), then a 32-bit
// little-endian step of the running index (or the index itself).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "chart/waveform/feed/recording_tables.h"
#include "chart/waveform/feed/sample_store.h"
#include "chart/waveform/feed/telegram_feed.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int seconds = waveform::kDurationSeconds[data[0] % waveform::kDurationSeconds.size()];
    const int telegrams = seconds * waveform::kTelegramsPerSecond;

    // One feed for every input (Begin starts it afresh), on a clock of the input's own.
    static auto now = std::chrono::steady_clock::time_point{};
    now += std::chrono::hours(1);
    static waveform::TelegramFeed feed([] { return now; });
    feed.Begin(telegrams);
    static auto store = std::make_unique<waveform::ChannelSampleStore>();

    std::array<std::uint16_t, waveform::kTelegramRegisters> registers{};
    std::uint32_t index = 0;
    for (std::size_t pos = 1; pos + 6 <= size; pos += 6) {
        const std::uint8_t flags = data[pos];
        const std::uint32_t value =
            static_cast<std::uint32_t>(data[pos + 1]) | static_cast<std::uint32_t>(data[pos + 2]) << 8 |
            static_cast<std::uint32_t>(data[pos + 3]) << 16 | static_cast<std::uint32_t>(data[pos + 4]) << 24;
        index = flags & 4 ? value : index + value;
        registers[4] = static_cast<std::uint16_t>(index & 0xFFFF);
        registers[5] = static_cast<std::uint16_t>(index >> 16);
        registers[6] = data[pos + 5];
        now += (flags & 2) ? std::chrono::microseconds(100) : std::chrono::milliseconds(25);

        const int kept_before = feed.History().KeptCount();
        const waveform::FeedResult r = feed.Feed(registers.data(), flags & 1 ? -1 : 306);
        Check(feed.UnchangedCount() >= 0 && feed.UnchangedCount() <= waveform::TelegramFeed::kUnchangedLimit);
        switch (r) {
            case waveform::FeedResult::ReadFailed:
            case waveform::FeedResult::SameMillisecond:
            case waveform::FeedResult::WentBack:
                Check(feed.History().KeptCount() == kept_before);
                break;
            case waveform::FeedResult::Complete: {
                Check(feed.History().KeptCount() >= telegrams + 2);
                const int n = waveform::UnpackRecording(feed.History(), telegrams, *store);
                Check(n == telegrams * waveform::kSamplesPerTelegram);
                Check(store->X()[0] == 0);
                // Every telegram lies ahead of the one before it.
                for (int k = waveform::kSamplesPerTelegram; k < n; k += waveform::kSamplesPerTelegram) {
                    Check(store->X()[k] > store->X()[k - waveform::kSamplesPerTelegram]);
                }
                feed.Begin(telegrams);
                break;
            }
            case waveform::FeedResult::TimedOut:
                feed.Begin(telegrams);
                break;
            default:
                break;
        }
    }
    return 0;
}
