#pragma once

// The live monitor's sample store: seven arrays (the sample numbers and the
// six traces) that the receiver thread fills from the front and the
// user-interface thread reads behind it. The write index is the only field
// they share for the samples: the receiver stores a telegram's samples
// beyond it and then publishes the new index (release); a reader takes the
// index (acquire) and reads only below it, where nothing changes any more.
// The sample numbers run on without gaps, whatever the device counts.

#include "chart/waveform/live/live_telegram.h"

#include <atomic>
#include <vector>

namespace live {

class LiveSampleStore {
public:
    // 1,200,000 samples, in arrays with room for 1,000 more.
    static constexpr unsigned kCapacity = 1200000;
    static constexpr unsigned kSpare = 1000;

    explicit LiveSampleStore(unsigned capacity = kCapacity);
    LiveSampleStore(const LiveSampleStore&) = delete;
    LiveSampleStore& operator=(const LiveSampleStore&) = delete;

    // Receiver thread: appends the telegram's twenty samples while the
    // write index is below the capacity; false (and the store is full)
    // once it has reached it.
    bool Append(const LiveTelegram& telegram);

    unsigned WriteIndex() const { return write_index_.load(std::memory_order_acquire); }
    unsigned DatagramCount() const { return datagram_count_.load(std::memory_order_acquire); }
    bool IsFull() const { return full_.load(std::memory_order_acquire); }
    unsigned Capacity() const { return capacity_; }

    // The arrays; read only below WriteIndex().
    const double* X() const { return x_.data(); }
    const double* Trace(int trace) const { return traces_[std::size_t(trace)].data(); }

private:
    unsigned capacity_;
    std::vector<double> x_;
    std::vector<std::vector<double>> traces_;
    std::atomic<unsigned> write_index_{0};
    std::atomic<unsigned> datagram_count_{0};
    std::atomic<bool> full_{false};
};

}  // namespace live
