#pragma once

// Where the legend box goes and how much of the chart area it takes.

#include "chart/plot/geometry/plot_types.h"

#include <vector>

namespace plot {

// Sides a docked legend can take.
enum LegendDockSide : int { kDockRight = 0, kDockLeft = 1, kDockTop = 2, kDockBottom = 3 };

struct LegendPlacement {
    bool docked = true;
    int dockSide = kDockRight;
    bool horizontal = false;  // entries side by side
    PlotSize symbol{16, 16};
};

// The legend box for entries whose names measure `names` (in listing order)
// inside the chart area R; empty without entries or with an unknown side.
PlotRect LegendBox(const std::vector<PlotSize>& names, const LegendPlacement& placement, const PlotRect& chart);

// The chart area left to the plot once a docked legend has its box.
void ClipChartAreaByLegend(const PlotRect& box, const LegendPlacement& placement, PlotRect& chart);

}  // namespace plot
