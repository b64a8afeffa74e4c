#include "chart/plot/geometry/series_shapes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace plot {

PlotRect PointRect(PlotPoint s, int width, int height) {
    return {s.x - width / 2, s.y - height / 2, s.x + width / 2, s.y + height / 2};
}

std::array<PlotPoint, 3> TriangleOf(const PlotRect& r) {
    const int half = static_cast<int>(std::abs(std::int64_t(r.left) - r.right) / 2);
    return {PlotPoint{r.left, r.bottom}, PlotPoint{r.right, r.bottom}, PlotPoint{r.left + half, r.top}};
}

PlotRect PointLegendRect(const PlotRect& icon, int width, int height) {
    if (!(height < icon.Height() && width < icon.Width())) return icon;
    const int left = icon.left + icon.Width() / 2 - width / 2;
    const int top = icon.top + icon.Height() / 2 - height / 2;
    return {left, top, left + width, top + height};
}

bool SurfaceSegmentHit(PlotPoint s1, PlotPoint s2, PlotPoint p, bool horizontal, int basePosition) {
    const double dx = double(std::int64_t(s2.x) - s1.x);
    const double a = double(std::int64_t(s2.y) - s1.y) / dx;
    const double b = double(std::int64_t(s2.x) * s1.y - std::int64_t(s1.x) * s2.y) / dx;
    if (horizontal) {
        if (!(s1.x <= p.x && p.x <= s2.x)) return false;
        const double line = a * p.x + b;
        if (basePosition == 100) return p.y > line;
        if (basePosition == 0) return line > p.y;
        return false;
    }
    if (!(s2.y <= p.y && p.y <= s1.y)) return false;
    const double x = (p.y - b) / a;
    if (basePosition == 0) return x > p.x;
    if (basePosition == 100) return p.x > x;
    return false;
}

PlotRect CandleBody(int x, int openY, int closeY, int width) {
    const int half = width / 2;
    return {x - half, std::min(openY, closeY), x + half + 1, std::max(openY, closeY) + 1};
}

PlotRect CandleHitBox(int x, int lowY, int highY, int width) { return CandleBody(x, lowY, highY, width); }

PlotRect CandleLegendBody(const PlotRect& icon, int width) {
    const int a = (icon.Width() - width) / 2;
    return {icon.left + a, icon.top + 4, icon.right - a + 1, icon.bottom - 3};
}

PlotRect GanttBarRect(int startX, int endX, int y, int barWidth) {
    return {std::min(startX, endX), y - barWidth, std::max(startX, endX), y + barWidth};
}

PlotRect NormalisedRect(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace plot
