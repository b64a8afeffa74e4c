#include "chart/waveform/feed/sample_store.h"

#include <algorithm>

namespace waveform {

int UnpackRecording(const TelegramHistory& history, int telegrams, ChannelSampleStore& store) {
    for (auto& array : store.arrays) array.fill(0.0);
    telegrams = std::clamp(telegrams, 0, std::min(TelegramHistory::kKeptSlots, kStoreCapacity / kSamplesPerTelegram));
    if (telegrams == 0) return 0;
    // Each kept telegram lies ahead of the one before it: X adds up the steps,
    // so it keeps rising even where the indices of one recording span more
    // than a signed 32-bit distance.
    std::uint32_t previous = history.Slot(telegrams).RunningIndex();
    double start = 0;
    int n = 0;
    for (int j = telegrams; j >= 1; --j) {
        const WaveformTelegram& telegram = history.Slot(j);
        start += IndexDistance(previous, telegram.RunningIndex());
        previous = telegram.RunningIndex();
        for (int s = 0; s < kSamplesPerTelegram; ++s, ++n) {
            const auto i = static_cast<std::size_t>(n);
            store.arrays[0][i] = start + s;
            for (int t = 0; t < kTraceCount; ++t) {
                store.arrays[static_cast<std::size_t>(t) + 1][i] = telegram.Sample(t, s);
            }
        }
    }
    return n;
}

int FindSampleAt(const ChannelSampleStore& store, int count, double x) {
    // A plain halving search: it stays within the entries whatever order
    // they are in.
    const double* xs = store.X();
    int low = 0;
    int high = std::clamp(count, 0, kStoreCapacity);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (xs[middle] < x) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < std::clamp(count, 0, kStoreCapacity) && xs[low] == x ? low : -1;
}

ChannelSampleStores::ChannelSampleStores() : spare_(std::make_unique<ChannelSampleStore>()) {
    for (auto& store : stores_) store = std::make_unique<ChannelSampleStore>();
}

void ChannelSampleStores::Publish(int channel, int count) {
    if (channel < 0 || channel >= kChannelCount) return;
    const auto c = static_cast<std::size_t>(channel);
    std::lock_guard lock(mutex_);
    std::swap(stores_[c], spare_);
    counts_[c] = std::clamp(count, 0, kStoreCapacity);
}

int ChannelSampleStores::SampleCount(int channel) const {
    if (channel < 0 || channel >= kChannelCount) return 0;
    std::lock_guard lock(mutex_);
    return counts_[static_cast<std::size_t>(channel)];
}

void ChannelSampleStores::Read(int channel, const std::function<void(const ChannelSampleStore&, int)>& read) const {
    if (channel < 0 || channel >= kChannelCount) return;
    const auto c = static_cast<std::size_t>(channel);
    std::lock_guard lock(mutex_);
    read(*stores_[c], counts_[c]);
}

}  // namespace waveform
