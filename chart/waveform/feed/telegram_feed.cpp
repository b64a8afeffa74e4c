#include "chart/waveform/feed/telegram_feed.h"

#include <algorithm>

namespace waveform {

TelegramFeed::TelegramFeed(Clock clock) : clock_(std::move(clock)) {}

void TelegramFeed::Begin(int telegrams) {
    // N + 2 telegrams must fit the kept slots.
    telegrams_ = std::clamp(telegrams, 1, TelegramHistory::kKeptSlots - 2);
    history_.Clear();
    unchanged_ = 0;
    last_index_ = 0;
}

FeedResult TelegramFeed::NoStep(std::uint32_t previous_index, std::uint32_t index) {
    // The telegrams the device moved on since the read before, at least one.
    const std::int32_t moved = IndexDistance(previous_index, index);
    const std::int64_t telegrams =
        moved > 0 ? (static_cast<std::int64_t>(moved) + kSamplesPerTelegram - 1) / kSamplesPerTelegram : 1;
    unchanged_ = static_cast<int>(std::min<std::int64_t>(unchanged_ + telegrams, kUnchangedLimit + 1));
    if (unchanged_ > kUnchangedLimit) {
        unchanged_ = 0;
        return FeedResult::TimedOut;
    }
    return FeedResult::Unchanged;
}

FeedResult TelegramFeed::Feed(const std::uint16_t* registers, int read_result) {
    if (read_result == -1 || registers == nullptr) return FeedResult::ReadFailed;

    const auto now = clock_();
    const auto previous = last_call_;
    last_call_ = now;
    std::copy(registers, registers + kTelegramRegisters, history_.Latest().registers.begin());
    if (std::chrono::duration_cast<std::chrono::milliseconds>(now - previous).count() <= 0) {
        return FeedResult::SameMillisecond;
    }

    const std::uint32_t index = history_.Latest().RunningIndex();
    const std::uint32_t previous_index = last_index_;
    last_index_ = index;
    std::int32_t d = IndexDistance(history_.Slot(1).RunningIndex(), index);
    // Before the first kept telegram every index but 0 is a step forward,
    // also one past 2^31 (a device that has run for more than 24 days).
    if (history_.KeptCount() == 0 && d < 0) d = 1;

    if (d > 0) {
        history_.KeepLatest();
        unchanged_ = 0;
        if (history_.Slot(telegrams_ + 2).RunningIndex() != 0) return FeedResult::Complete;
        return FeedResult::Kept;
    }
    if (d == 0) {
        history_.ReplaceNewest();
        return NoStep(previous_index, index);
    }
    // Behind the last kept telegram: its samples would land on X already
    // recorded. Slot 1 stays as it is.
    const FeedResult r = NoStep(previous_index, index);
    return r == FeedResult::TimedOut ? r : FeedResult::WentBack;
}

}  // namespace waveform
