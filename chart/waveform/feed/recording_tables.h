#pragma once

// The fixed tables of the recording page: recording durations, time scales,
// the hide option of the show column, the divisors of the Y-scale options
// and the offsets of the Y-offset options (in the order of the catalogue's
// value kinds), and the reading of a channel's X-offset text.

#include <array>
#include <cstdint>
#include <string_view>

namespace waveform {

inline constexpr std::array<int, 8> kDurationSeconds{1, 2, 4, 6, 8, 10, 15, 20};
inline constexpr int kDefaultDurationIndex = 3;  // 6 s
inline constexpr int kTelegramsPerSecond = 40;

// Milliseconds per division; the visible span is ten divisions.
inline constexpr std::array<double, 9> kTimeScaleMs{1, 5, 10, 50, 100, 200, 500, 1000, 2000};
inline constexpr int kDefaultTimeScaleIndex = 6;  // 500 ms per division
inline constexpr int kDivisionsPerSpan = 10;

// The options of a trace row's show column: 0 "显示;Show", 1 "隐藏;Hide".
inline constexpr int kHideOption = 1;

// "1/格;1 per div" to "800M/格;800M per div".
inline constexpr std::array<double, 36> kYScaleSteps{
    1,       2,        4,        8,        10,       20,        40,        80,        100,
    200,     400,      800,      1000,     2000,     4000,      8000,      10000,     20000,
    40000,   80000,    100000,   200000,   400000,   800000,    1000000,   2000000,   4000000,
    8000000, 10000000, 20000000, 40000000, 80000000, 100000000, 200000000, 400000000, 800000000};

// "+4.5格;+4.5 div" down to "-4.5格;-4.5 div".
inline constexpr std::array<double, 19> kYOffsetSteps{4.5,  4.0,  3.5,  3.0,  2.5,  2.0,  1.5,  1.0,  0.5, 0.0,
                                                      -0.5, -1.0, -1.5, -2.0, -2.5, -3.0, -3.5, -4.0, -4.5};

// A channel's X offset from its edit: leading blanks, an optional sign and
// the digits that follow, the rest ignored; no digits give 0. Values beyond
// one billion milliseconds are limited to it.
inline int ParseXOffset(std::string_view text) {
    constexpr std::int64_t kLimit = 1000000000;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) value = kLimit;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace waveform
