#pragma once

// The telegram feed of a recording: the window's communication thread hands
// over each telegram it read while the page records, and the feed decides,
// from the running index, whether it is a new telegram to keep (any step
// forward, also one across skipped telegrams), the same one again, or one
// that lies behind the last kept telegram (sent again, or from a device
// whose index went back), which is not stored: the recording goes on with
// the next telegram ahead of the last kept one, so every kept telegram lies
// ahead of the one before it. A recording of N telegrams is complete when
// N + 2 telegrams are kept; the two oldest are not used.
//
// The feed counts the telegrams without a forward step (index unchanged or
// behind) since the last kept one: a read that brings none counts one, and
// where the device's index moved on since the read before, every telegram
// it moved on counts, also those that no read saw (the device sends faster
// than the window reads, or a read came within the same millisecond). Above
// kUnchangedLimit of them the recording has timed out. So a device whose
// index went back by the limit's number of telegrams or more (its count
// restarted) always times out before it could pass the recording again,
// however its telegrams and the window's reads interleave.
//
// Plain C++; one thread at a time (the page hands it from thread to thread
// through its recording state).

#include "chart/waveform/feed/telegram_history.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace waveform {

enum class FeedResult {
    ReadFailed,       // one of the cycle's reads failed: nothing changes
    SameMillisecond,  // a second call within one millisecond: slot 0 only
    Kept,             // a new telegram is kept
    Complete,         // ... and with it the recording is complete
    Unchanged,        // same index: slot 1 receives slot 0
    WentBack,         // index behind the last kept one: not stored
    TimedOut,         // too many reads without a forward step
};

class TelegramFeed {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kUnchangedLimit = 1000;

    explicit TelegramFeed(Clock clock = [] { return std::chrono::steady_clock::now(); });

    // Tests: another clock (before the first Feed).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // A new recording of `telegrams` (duration x 40): every slot zero, the
    // count of reads without a step 0.
    void Begin(int telegrams);

    // One cycle's telegram: the 306 registers from 100 on, and the result of
    // the cycle's reads (-1 when any of them failed).
    FeedResult Feed(const std::uint16_t* registers, int read_result);

    const TelegramHistory& History() const { return history_; }
    int Telegrams() const { return telegrams_; }
    int UnchangedCount() const { return unchanged_; }

private:
    // A read without a forward step that brought running index `index`, the
    // read examined before it `previous_index`.
    FeedResult NoStep(std::uint32_t previous_index, std::uint32_t index);

    Clock clock_;
    TelegramHistory history_;
    std::chrono::steady_clock::time_point last_call_{};
    int telegrams_ = 0;
    int unchanged_ = 0;
    // Running index of the telegram that the last examined read brought.
    std::uint32_t last_index_ = 0;
};

}  // namespace waveform
