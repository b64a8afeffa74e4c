#include "chart/plot/series/plot_surface_series.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/decor/plot_shapes.h"
#include "chart/plot/geometry/series_shapes.h"

#include <QPainter>
#include <cstdlib>
#include <vector>

using plot::PlotPoint;
using plot::PlotRect;

void CPlotSurfaceSeries::SetFillStyle(int style) {
    fill_style_ = style;
    RefreshParent();
}

void CPlotSurfaceSeries::SetHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    points_.SetOrdering(horizontal ? poXOrdering : poYOrdering);
    RefreshParent();
}

QBrush CPlotSurfaceSeries::MakeBrush() const { return plot::FillStyleBrush(fill_style_, colour_); }

void CPlotSurfaceSeries::DrawAll(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    const unsigned count = GetPointsCount();
    if (first > 0) --first;
    if (last < count - 1) ++last;
    std::vector<PlotPoint> polygon;
    polygon.reserve(std::size_t(last - first) + 3);
    polygon.push_back({});
    for (unsigned i = first; i <= last; ++i)
        if (IsOnScale(points_[i].X, points_[i].Y)) polygon.push_back(GetPointScreenCoord(i));
    if (polygon.size() < 2) return;
    const PlotRect& p = plotting_rect_;
    const PlotPoint firstVertex = polygon[1], lastVertex = polygon.back();
    if (horizontal_) {
        const int y = p.top + static_cast<int>(std::int64_t(p.bottom - p.top) * horizontal_axis_->GetPosition() / 100);
        polygon.front() = {firstVertex.x, y};
        polygon.push_back({lastVertex.x, y});
    } else {
        const int x = p.left + static_cast<int>(std::int64_t(p.right - p.left) * vertical_axis_->GetPosition() / 100);
        polygon.front() = {x, firstVertex.y};
        polygon.push_back({x, lastVertex.y});
    }
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(plot::ToQRect(p.Deflated(1)), Qt::IntersectClip);
    painter->setBrush(MakeBrush());
    plot::DrawPolygonShape(painter, polygon.data(), int(polygon.size()));
    painter->restore();
}

void CPlotSurfaceSeries::DrawLegend(QPainter* painter, const PlotRect& iconRect) {
    if (name_.isEmpty() || !plot::CanPaint(painter)) return;
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setBrush(MakeBrush());
    plot::DrawRectangleShape(painter, iconRect);
    painter->restore();
}

bool CPlotSurfaceSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    unsigned first = 0, last = 0;
    if (!visible_ || !horizontal_axis_ || !vertical_axis_ || !GetVisiblePoints(first, last)) return false;
    if (first > 0) --first;
    if (last < GetPointsCount()) ++last;
    const int base = horizontal_ ? horizontal_axis_->GetPosition() : vertical_axis_->GetPosition();
    for (unsigned i = first; i + 1 < last; ++i) {
        const PlotPoint s1 = GetPointScreenCoord(i);
        const PlotPoint s2 = GetPointScreenCoord(i + 1);
        if (!plot::SurfaceSegmentHit(s1, s2, screenPoint, horizontal_, base)) continue;
        if (std::abs(screenPoint.x - s1.x) <= 5 && std::abs(screenPoint.y - s1.y) <= 5) index = i;
        if (std::abs(screenPoint.x - s2.x) <= 5 && std::abs(screenPoint.y - s2.y) <= 5) index = i + 1;
        return true;
    }
    return false;
}
