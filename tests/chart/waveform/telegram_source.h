#pragma once

// Telegrams for the feed's tests: a telegram's registers from its running
// index, with samples that tell trace, index and sign apart.

#include "chart/waveform/feed/waveform_telegram.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace waveform_test {

// Sample of trace t at running sample number n: negative for odd traces.
inline std::int32_t SampleValue(int trace, std::uint32_t n) {
    const auto v = static_cast<std::int32_t>(n % 100000u) * 10 + trace;
    return trace % 2 == 1 ? -v : v;
}

inline std::array<std::uint16_t, waveform::kTelegramRegisters> Telegram(std::uint32_t index) {
    std::array<std::uint16_t, waveform::kTelegramRegisters> r{};
    auto put = [&r](int word, std::uint32_t value) {
        r[static_cast<std::size_t>(word) * 2] = static_cast<std::uint16_t>(value & 0xFFFF);
        r[static_cast<std::size_t>(word) * 2 + 1] = static_cast<std::uint16_t>(value >> 16);
    };
    put(0, 7);
    put(1, 25);
    put(waveform::kIndexWord, index);
    for (int t = 0; t < waveform::kTraceCount; ++t) {
        for (int s = 0; s < waveform::kSamplesPerTelegram; ++s) {
            put(waveform::kFirstSampleWord + waveform::kSamplesPerTelegram * t + s,
                static_cast<std::uint32_t>(SampleValue(t, index + static_cast<std::uint32_t>(s))));
        }
    }
    return r;
}

// A clock that moves on by a step every time it is read.
class SteppingClock {
public:
    explicit SteppingClock(std::chrono::microseconds step = std::chrono::milliseconds(25)) : step_(step) {}
    std::chrono::steady_clock::time_point operator()() {
        now_ += step_;
        return now_;
    }
    void SetStep(std::chrono::microseconds step) { step_ = step; }

private:
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
    std::chrono::microseconds step_;
};

}  // namespace waveform_test
