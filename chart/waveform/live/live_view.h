#pragma once

// What the live monitor shows: the time scales of its combo box, the
// number of samples its moving window holds, and the span of stored
// samples that one drawing hands to the chart.

#include <array>

namespace live {

// Samples per division of each time-scale entry ("50us /格" .. "100ms/格");
// the window holds ten divisions.
inline constexpr std::array<int, 11> kTimeScaleSteps = {1, 2, 4, 10, 20, 40, 100, 200, 400, 1000, 2000};
inline constexpr int kTimeScaleCount = 11;
// The most samples one drawing hands to each series.
inline constexpr unsigned kMaxDrawnSpan = 2000000;

// Ten times the entry's value; the last entry for an index out of range.
int WindowForTimeScale(int index);

struct LiveSpan {
    unsigned from = 0;
    unsigned count = 0;
    friend bool operator==(const LiveSpan&, const LiveSpan&) = default;
};

// The samples to show while monitoring, with `stored` samples in the store:
// once a window is stored, the window ending at the newest sample, or,
// while the view does not follow and the X axis's max lies below the
// newest sample, the window ending at that max (from 0 when the max is
// below the window, nothing when it is 0 or less); before that everything.
LiveSpan MonitoringSpan(unsigned stored, unsigned window, bool following, double axisMax);

}  // namespace live
