#pragma once

// The samples of the four channels and the unpacking of a finished recording
// into them.
//
// A channel's store holds seven arrays of 25,000 doubles: X (milliseconds
// from the start of the recording) and the six traces in telegram order; a
// recording fills duration x 1000 entries, the rest stay zero.
//
// Threads: the page's worker unpacks into a spare store of its own and swaps
// it in under the lock; drawing, the cursor read-out and the export read a
// channel under the same lock (ChannelSampleStores::Read), so none of them
// sees half a recording.

#include "chart/waveform/feed/telegram_history.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>

namespace waveform {

inline constexpr int kChannelCount = 4;
inline constexpr int kStoreCapacity = 25000;
inline constexpr int kSeriesPerChannel = 1 + kTraceCount;  // X and the traces

struct ChannelSampleStore {
    // [0] X, [1 + t] trace t.
    std::array<std::array<double, kStoreCapacity>, kSeriesPerChannel> arrays{};

    const double* X() const { return arrays[0].data(); }
    const double* Trace(int t) const { return arrays[static_cast<std::size_t>(t) + 1].data(); }
};

// Unpacks the recording of `telegrams` telegrams kept in slots telegrams down
// to 1 (oldest first) into `store`, which is zeroed first: X[n] = index of the
// telegram - index of slot `telegrams` + s, trace t[n] = sample s of trace t.
// Returns the number of entries written (telegrams x 25).
int UnpackRecording(const TelegramHistory& history, int telegrams, ChannelSampleStore& store);

// The entry among the first `count` of `store` whose X is `x`, or -1 when
// the recording holds no sample there (before it, after it, or in the gap of
// skipped telegrams). X grows from entry to entry.
int FindSampleAt(const ChannelSampleStore& store, int count, double x);

class ChannelSampleStores {
public:
    ChannelSampleStores();

    // Worker: the store to unpack into before Publish.
    ChannelSampleStore& Spare() { return *spare_; }
    // Worker: the spare store becomes channel c's with `count` samples; the
    // channel's old store becomes the spare.
    void Publish(int channel, int count);

    int SampleCount(int channel) const;
    // Runs `read` on channel c's store and sample count under the lock.
    void Read(int channel, const std::function<void(const ChannelSampleStore&, int count)>& read) const;

private:
    mutable std::mutex mutex_;
    std::array<std::unique_ptr<ChannelSampleStore>, kChannelCount> stores_;
    std::array<int, kChannelCount> counts_{};
    std::unique_ptr<ChannelSampleStore> spare_;
};

}  // namespace waveform
