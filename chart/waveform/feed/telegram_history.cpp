#include "chart/waveform/feed/telegram_history.h"

namespace waveform {

namespace {
const WaveformTelegram kZeroTelegram{};
}

TelegramHistory::TelegramHistory() : ring_(std::make_unique<WaveformTelegram[]>(kKeptSlots)) {}

void TelegramHistory::Clear() {
    latest_ = WaveformTelegram{};
    // Slots past the kept ones read as zero, so the ring needs no wiping.
    kept_ = 0;
    head_ = 0;
}

const WaveformTelegram& TelegramHistory::Slot(int k) const {
    if (k == 0) return latest_;
    if (k < 1 || k > kept_) return kZeroTelegram;
    const int position = (head_ - (k - 1) + kKeptSlots) % kKeptSlots;
    return ring_[static_cast<std::size_t>(position)];
}

void TelegramHistory::KeepLatest() {
    head_ = (head_ + 1) % kKeptSlots;
    ring_[static_cast<std::size_t>(head_)] = latest_;
    if (kept_ < kKeptSlots) ++kept_;
}

void TelegramHistory::ReplaceNewest() {
    if (kept_ == 0) {
        KeepLatest();
        return;
    }
    ring_[static_cast<std::size_t>(head_)] = latest_;
}

}  // namespace waveform
