#pragma once

// Side-by-side placement of the bar series of one chart: the series of a
// group share the width around each point's position; the stacked ones
// share the first slot (as wide as the widest of them), the others follow
// in the order the series were made, and the whole group is centred on the
// point.

#include <cstddef>
#include <vector>

namespace plot {

struct BarSlot {
    int groupId = 0;
    bool stacked = false;
    int barWidth = 20;
};

// The offset in pixels from the point's position to the left (or top) edge
// of bar `self` of `bars` (the chart's bar series in order), with `spacing`
// pixels between the slots of a group. Two plain bars of width 20 get -20
// and 0; one alone gets -10.
int BarOffset(const std::vector<BarSlot>& bars, std::size_t self, int spacing);

}  // namespace plot
