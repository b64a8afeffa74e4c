#pragma once

// Collects the screen vertices of a polyline. Consecutive points on the same
// pixel give one vertex. With column reduction on, each run of consecutive
// points in one pixel column is cut down to its first, lowest, highest and
// last point (lowest and highest in the order they came): for a 1-pixel
// aliased line this draws exactly the pixels of the full polyline, since the
// lines inside one column cover the span between its extremes either way and
// the lines between columns are the same.

#include "chart/plot/geometry/plot_types.h"

#include <cstddef>
#include <vector>

namespace plot {

class PolylineReducer {
public:
    explicit PolylineReducer(bool reduceColumns = true) : reduce_columns_(reduceColumns) {}

    void SetReduceColumns(bool reduce) { reduce_columns_ = reduce; }
    void Reserve(std::size_t n) { out_.reserve(n); }
    // Starts a new polyline (keeps the memory).
    void Clear();
    void Add(PlotPoint p);
    // The vertices of the points added so far.
    const std::vector<PlotPoint>& Finish();

private:
    void Emit(PlotPoint p);
    void FlushColumn();

    bool reduce_columns_;
    std::vector<PlotPoint> out_;
    // The run of points in the current column.
    bool in_column_ = false;
    int count_ = 0;
    PlotPoint first_, low_, high_, last_;
    bool low_first_ = true;  // the lowest came before the highest
};

}  // namespace plot
