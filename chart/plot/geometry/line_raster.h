#pragma once

// Thin polylines written straight into 32-bit pixels. Each segment sets
// the pixels from its start point up to, not including, its end point, one
// per step along its longer direction (the other coordinate rounded), and
// only those inside the clip rectangle. The pixels of a segment depend on
// its end points alone, so a polyline draws the same pixels however it is
// cut into pieces, and a run of points inside one pixel column draws the
// span between its extremes whatever its path.

#include "chart/plot/geometry/plot_types.h"

#include <cstddef>
#include <cstdint>

namespace plot {

struct PixelBuffer {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels from one row to the next
};

void RasterLine(const PixelBuffer& buffer, const PlotRect& clip, PlotPoint from, PlotPoint to, std::uint32_t pixel);

void RasterPolyline(const PixelBuffer& buffer, const PlotRect& clip, const PlotPoint* points, std::size_t count,
                    std::uint32_t pixel);

}  // namespace plot
