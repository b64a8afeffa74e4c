#pragma once

// Pixel geometry of the point, surface, candlestick and Gantt series:
// their shapes, legend symbols and hit tests. Rectangles keep their right
// and bottom edges outside, as the drawing fills and frames them; halves of
// widths truncate toward zero.

#include "chart/plot/geometry/plot_types.h"

#include <array>

namespace plot {

// The rectangle of a point drawn at s: (s.x - w/2, s.y - h/2, s.x + w/2,
// s.y + h/2); a 5 by 5 point at (100, 50) gives (98, 48, 102, 52).
PlotRect PointRect(PlotPoint s, int width, int height);
// The triangle of a rectangle, apex up: (left, bottom), (right, bottom),
// (left + |left - right| / 2, top).
std::array<PlotPoint, 3> TriangleOf(const PlotRect& r);
// Where a point series draws its symbol in a legend icon: a point-sized
// rectangle centred in the icon when it is smaller than the icon both ways,
// otherwise the icon itself.
PlotRect PointLegendRect(const PlotRect& icon, int width, int height);

// Whether p lies inside a surface over the segment s1-s2 (the line's slope
// and intercept in double, its products in 64 bits). A horizontal surface
// tests segments that span p.x, a vertical one segments whose y runs from
// s2 up to s1 across p.y; basePosition is the other axis's side (0 or 100
// percent), which tells on which side of the line the surface lies. A
// vertical segment of a horizontal surface (or a horizontal one of a
// vertical surface) gives no hit.
bool SurfaceSegmentHit(PlotPoint s1, PlotPoint s2, PlotPoint p, bool horizontal, int basePosition);

// The body of a candle at x between the open and close positions:
// (x - w/2, min, x + w/2 + 1, max + 1); 7 and 6 pixels wide give 7.
PlotRect CandleBody(int x, int openY, int closeY, int width);
// The part of the screen where a click hits a candle: the body's width over
// the full wick from low to high.
PlotRect CandleHitBox(int x, int lowY, int highY, int width);
// The candle symbol of a legend icon S: the body (S.left + a, S.top + 4,
// S.right - a + 1, S.bottom - 3) with a = (S.width - candle width) / 2.
PlotRect CandleLegendBody(const PlotRect& icon, int width);

// The bar of a Gantt point: from the smaller to the larger end position,
// barWidth pixels above and below y.
PlotRect GanttBarRect(int startX, int endX, int y, int barWidth);

// The rectangle between two corners in any order.
PlotRect NormalisedRect(int x1, int y1, int x2, int y2);

}  // namespace plot
