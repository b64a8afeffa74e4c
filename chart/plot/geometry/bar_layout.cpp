#include "chart/plot/geometry/bar_layout.h"

#include <algorithm>
#include <cstdint>

namespace plot {

int BarOffset(const std::vector<BarSlot>& bars, std::size_t self, int spacing) {
    if (self >= bars.size()) return 0;
    const BarSlot& me = bars[self];
    // 64-bit sums: widths are the callers' ints, a group may hold many.
    std::int64_t widest = 0, total = 0, offset = 0;
    bool met = false;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const BarSlot& b = bars[i];
        if (b.groupId != me.groupId) continue;
        if (i == self) met = true;
        if (b.stacked) {
            widest = std::max<std::int64_t>(widest, b.barWidth);
            continue;
        }
        total += std::int64_t(b.barWidth) + spacing;
        if (!met) offset += std::int64_t(b.barWidth) + spacing;
    }
    total -= spacing;
    if (widest > 0) total = widest + spacing + total;
    if (me.stacked)
        offset = 0;
    else if (widest > 0)
        offset += widest + spacing;
    const std::int64_t result = offset - total / 2;
    return static_cast<int>(std::clamp<std::int64_t>(result, -(1 << 28), 1 << 28));
}

}  // namespace plot
