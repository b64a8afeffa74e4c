#pragma once

// Plain value types of the chart family: pixel points, sizes and rectangles
// in client coordinates. A rectangle keeps its right and bottom edges outside
// it (a 10-pixel-wide rectangle from 0 has right 10), as every layout rule of
// the chart counts them.

namespace plot {

struct PlotPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

struct PlotSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const PlotSize&, const PlotSize&) = default;
};

struct PlotRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // No area: right not beyond left or bottom not below top.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Left and top edges inside, right and bottom edges outside.
    bool Contains(PlotPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    PlotRect Deflated(int by) const { return {left + by, top + by, right - by, bottom - by}; }
    PlotRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const PlotRect&, const PlotRect&) = default;
};

}  // namespace plot
