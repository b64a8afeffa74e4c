#include "chart/plot/geometry/legend_layout.h"

#include <algorithm>

namespace plot {

PlotRect LegendBox(const std::vector<PlotSize>& names, const LegendPlacement& placement, const PlotRect& chart) {
    if (names.empty()) return {};
    const PlotSize symbol = placement.symbol;
    int width = 0, height = 0;
    if (!placement.horizontal) {
        int heightSum = 0, widest = 0;
        for (const PlotSize& n : names) {
            heightSum += (n.cy > symbol.cy ? n.cy : symbol.cy) + 2;
            widest = std::max(widest, n.cx);
        }
        width = widest + symbol.cx + 12;
        height = heightSum + 6;
    } else {
        int widthSum = 0, tallest = 0;
        for (const PlotSize& n : names) {
            widthSum += n.cx + symbol.cx + 14;
            tallest = std::max(tallest, n.cy);
        }
        width = widthSum - 6;
        height = std::max(symbol.cy, tallest) + 8;
    }
    int left = 0, top = 0;
    if (!placement.docked) {
        top = chart.top + 3;
        left = chart.right - (width + 6);
    } else {
        switch (placement.dockSide) {
            case kDockRight:
                top = (chart.bottom - chart.top) / 2 - (height + 2) / 2;
                left = chart.right - (width + 6);
                break;
            case kDockLeft:
                top = (chart.bottom - chart.top) / 2 - (height + 2) / 2;
                left = chart.left + 3;
                break;
            case kDockTop:
                top = chart.top + 3;
                left = (chart.right - chart.left) / 2 - width / 2;
                break;
            case kDockBottom:
                top = chart.bottom - (height + 2);
                left = (chart.right - chart.left) / 2 - width / 2;
                break;
            default:
                return {};
        }
    }
    return {left, top, left + width, top + height};
}

void ClipChartAreaByLegend(const PlotRect& box, const LegendPlacement& placement, PlotRect& chart) {
    if (box.IsEmpty() || !placement.docked) return;
    switch (placement.dockSide) {
        case kDockRight:
            chart.right = box.left + 2;
            break;
        case kDockLeft:
            chart.left = box.right - 2;
            break;
        case kDockTop:
            chart.top = box.bottom + 2;
            break;
        case kDockBottom:
            chart.bottom = box.top - 2;
            break;
        default:
            break;
    }
}

}  // namespace plot
