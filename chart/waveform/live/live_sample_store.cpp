#include "chart/waveform/live/live_sample_store.h"

namespace live {

LiveSampleStore::LiveSampleStore(unsigned capacity)
    : m_Capacity(capacity),
      m_X(std::size_t(capacity) + kSpare),
      m_Traces(kTraceCount, std::vector<double>(std::size_t(capacity) + kSpare)) {}

bool LiveSampleStore::Append(const LiveTelegram& telegram) {
    const unsigned at = m_WriteIndex.load(std::memory_order_relaxed);
    if (at >= m_Capacity || std::size_t(at) + kSamplesPerTelegram > m_X.size()) {
        m_Full.store(true, std::memory_order_release);
        return false;
    }
    const unsigned count = m_DatagramCount.load(std::memory_order_relaxed);
    for (int i = 0; i < kSamplesPerTelegram; ++i) {
        m_X[at + unsigned(i)] = double(std::uint64_t(count) * kSamplesPerTelegram + unsigned(i));
        for (int t = 0; t < kTraceCount; ++t) m_Traces[std::size_t(t)][at + unsigned(i)] = telegram.traces[t][i];
    }
    m_DatagramCount.store(count + 1, std::memory_order_release);
    m_WriteIndex.store(at + kSamplesPerTelegram, std::memory_order_release);
    if (at + kSamplesPerTelegram >= m_Capacity) m_Full.store(true, std::memory_order_release);
    return true;
}

}  // namespace live
