#pragma once

// The telegrams kept for one recording. Slot 0 holds the telegram read last;
// slots 1 and up hold the telegrams kept so far, the newest in slot 1. A slot
// that no telegram has reached reads as an all-zero telegram.
//
// The kept telegrams lie in a ring, so keeping one more costs the same
// whatever the recording's length: nothing is moved from slot to slot.

#include "chart/waveform/feed/waveform_telegram.h"

#include <memory>

namespace waveform {

class TelegramHistory {
public:
    // Slots 1 to kKeptSlots; a 20 s recording needs 802 of them.
    static constexpr int kKeptSlots = 899;

    TelegramHistory();

    // Every slot zero.
    void Clear();

    WaveformTelegram& Latest() { return latest_; }
    const WaveformTelegram& Latest() const { return latest_; }
    // Slot k (1 to kKeptSlots); a zero telegram past the kept ones.
    const WaveformTelegram& Slot(int k) const;
    int KeptCount() const { return kept_; }

    // Slot 0 is kept as the newest: every kept telegram moves up one slot.
    void KeepLatest();
    // Slot 1 receives slot 0 (the first kept slot when none is kept yet).
    void ReplaceNewest();

private:
    WaveformTelegram latest_;
    std::unique_ptr<WaveformTelegram[]> ring_;
    int head_ = 0;  // ring position of slot 1
    int kept_ = 0;
};

}  // namespace waveform
