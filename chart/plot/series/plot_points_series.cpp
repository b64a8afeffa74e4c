#include "chart/plot/series/plot_points_series.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/decor/plot_shapes.h"
#include "chart/plot/geometry/series_shapes.h"

#include <QPainter>
#include <cstdlib>

using plot::PlotPoint;
using plot::PlotRect;

void CPlotPointsSeries::SetPointSize(int width, int height) {
    point_width_ = width;
    point_height_ = height;
    RefreshParent();
}

void CPlotPointsSeries::SetPointType(int type) {
    point_type_ = type;
    RefreshParent();
}

void CPlotPointsSeries::SetBorderColor(const QColor& colour) {
    border_colour_ = colour;
    RefreshParent();
}

void CPlotPointsSeries::DrawShape(QPainter* painter, const PlotRect& r, int offset) const {
    switch (point_type_) {
        case ptEllipse:
            plot::DrawEllipseShape(painter, r.Offset(offset, offset));
            break;
        case ptRectangle:
            plot::DrawRectangleShape(painter, r.Offset(offset, offset));
            break;
        case ptTriangle: {
            auto t = plot::TriangleOf(r);
            for (PlotPoint& p : t) p = {p.x + offset, p.y + offset};
            plot::DrawPolygonShape(painter, t.data(), 3);
            break;
        }
        default:
            break;
    }
}

void CPlotPointsSeries::DrawRange(QPainter* painter, unsigned from, unsigned to) {
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(plot::ToQRect(plotting_rect_), Qt::IntersectClip);
    const QPen shadowPen = plot::ThinPen(shadow_colour_);
    const QPen borderPen = plot::ThinPen(border_colour_);
    for (unsigned i = from; i <= to; ++i) {
        const SPlotXYPoint& p = points_[i];
        if (!IsOnScale(p.X, p.Y)) continue;
        const PlotRect r = plot::PointRect(GetPointScreenCoord(i), point_width_, point_height_);
        if (shadow_) {
            painter->setPen(shadowPen);
            painter->setBrush(shadow_colour_);
            DrawShape(painter, r, shadow_depth_);
        }
        painter->setPen(borderPen);
        painter->setBrush(colour_);
        DrawShape(painter, r, 0);
    }
    painter->restore();
}

void CPlotPointsSeries::DrawAll(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    DrawRange(painter, first, last);
    last_drawn_index_ = last + 1;
}

void CPlotPointsSeries::DrawNewPoints(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    const unsigned count = GetPointsCount();
    if (last_drawn_index_ >= count) return;
    DrawRange(painter, last_drawn_index_, count - 1);
    last_drawn_index_ = count;
}

void CPlotPointsSeries::DrawLegend(QPainter* painter, const PlotRect& iconRect) {
    if (name_.isEmpty() || !plot::CanPaint(painter)) return;
    painter->save();
    painter->setBrush(colour_);
    DrawShape(painter, plot::PointLegendRect(iconRect, point_width_, point_height_), 0);
    painter->restore();
}

bool CPlotPointsSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    unsigned first = 0, last = 0;
    if (!visible_ || !horizontal_axis_ || !vertical_axis_ || !GetVisiblePoints(first, last)) return false;
    for (unsigned i = first; i < last; ++i) {
        const PlotPoint s = GetPointScreenCoord(i);
        if (std::abs(screenPoint.x - s.x) <= 5 && std::abs(screenPoint.y - s.y) <= 5) {
            index = i;
            return true;
        }
    }
    return false;
}
