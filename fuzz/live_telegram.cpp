// Live-monitor datagrams: the reader takes only telegrams of their exact
// size, and what it reads goes into a small store without running past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "chart/waveform/live/live_sample_store.h"
#include "chart/waveform/live/live_telegram.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto telegram = live::ReadLiveTelegram(data, size);
    if (telegram.has_value() != (size == live::kTelegramBytes)) std::abort();
    if (!telegram) return 0;
    static live::LiveSampleStore store(200);
    store.Append(*telegram);
    if (store.WriteIndex() > store.Capacity()) std::abort();
    return 0;
}
