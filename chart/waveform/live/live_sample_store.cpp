#include "chart/waveform/live/live_sample_store.h"

namespace live {

LiveSampleStore::LiveSampleStore(unsigned capacity)
    : capacity_(capacity),
      x_(std::size_t(capacity) + kSpare),
      traces_(kTraceCount, std::vector<double>(std::size_t(capacity) + kSpare)) {}

bool LiveSampleStore::Append(const LiveTelegram& telegram) {
    const unsigned at = write_index_.load(std::memory_order_relaxed);
    if (at >= capacity_ || std::size_t(at) + kSamplesPerTelegram > x_.size()) {
        full_.store(true, std::memory_order_release);
        return false;
    }
    const unsigned count = datagram_count_.load(std::memory_order_relaxed);
    for (int i = 0; i < kSamplesPerTelegram; ++i) {
        x_[at + unsigned(i)] = double(std::uint64_t(count) * kSamplesPerTelegram + unsigned(i));
        for (int t = 0; t < kTraceCount; ++t) traces_[std::size_t(t)][at + unsigned(i)] = telegram.traces[t][i];
    }
    datagram_count_.store(count + 1, std::memory_order_release);
    write_index_.store(at + kSamplesPerTelegram, std::memory_order_release);
    if (at + kSamplesPerTelegram >= capacity_) full_.store(true, std::memory_order_release);
    return true;
}

}  // namespace live
