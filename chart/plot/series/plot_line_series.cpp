#include "chart/plot/series/plot_line_series.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_host.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using plot::PlotPoint;
using plot::PlotRect;

namespace {

// Pen style bits.
constexpr int kPsStyleMask = 0x0000000F;
constexpr int kPsEndCapMask = 0x00000F00;
constexpr int kPsJoinMask = 0x0000F000;
constexpr int kPsEndCapSquare = 0x00000100;
constexpr int kPsEndCapFlat = 0x00000200;
constexpr int kPsJoinBevel = 0x00001000;
constexpr int kPsJoinMiter = 0x00002000;

Qt::PenStyle DashOf(int style) {
    switch (style & kPsStyleMask) {
        case 1:
            return Qt::DashLine;
        case 2:
            return Qt::DotLine;
        case 3:
            return Qt::DashDotLine;
        case 4:
            return Qt::DashDotDotLine;
        case 5:
            return Qt::NoPen;
        default:
            return Qt::SolidLine;
    }
}

// A geometric pen of the style's dash, cap and join.
QPen GeometricPen(const QColor& colour, int width, int style) {
    QPen pen(QBrush(colour), std::max(width, 1), DashOf(style));
    const int cap = style & kPsEndCapMask;
    pen.setCapStyle(cap == kPsEndCapFlat ? Qt::FlatCap : cap == kPsEndCapSquare ? Qt::SquareCap : Qt::RoundCap);
    const int join = style & kPsJoinMask;
    pen.setJoinStyle(join == kPsJoinBevel ? Qt::BevelJoin : join == kPsJoinMiter ? Qt::MiterJoin : Qt::RoundJoin);
    return pen;
}

}  // namespace

CPlotLineSeries::CPlotLineSeries(PlotHost* parent) : CPlotXYSeries(parent) { shadow_ = false; }

void CPlotLineSeries::SetWidth(int width) {
    pen_width_ = width;
    RefreshParent();
}

void CPlotLineSeries::SetPenStyle(int style) {
    pen_style_ = style;
    RefreshParent();
}

void CPlotLineSeries::SetSmooth(bool smooth) {
    smooth_ = smooth;
    RefreshParent();
}

QPen CPlotLineSeries::MakePen(const QColor& colour) const {
    if (pen_style_ != 0) return GeometricPen(colour, pen_width_, pen_style_);
    if (pen_width_ <= 1) return plot::ThinPen(colour);
    // A wide plain pen draws with round ends and joins.
    return QPen(QBrush(colour), pen_width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

bool CPlotLineSeries::DirectPixels(QPainter* painter, plot::PixelBuffer& buffer) const {
    if (pen_style_ != 0 || pen_width_ > 1) return false;
    PlotRect deviceClip;  // the series clips to its own rectangle
    return plot::DirectTarget(painter, buffer, deviceClip);
}

bool CPlotLineSeries::ReducesColumns(unsigned points, bool direct) const {
    const int width = std::max(plotting_rect_.Width(), 1);
    return direct && std::uint64_t(points) > 4u * std::uint64_t(width);
}

void CPlotLineSeries::CollectVertices(unsigned first, unsigned last) {
    const CPlotAxis* h = horizontal_axis_;
    const CPlotAxis* v = vertical_axis_;
    const bool positiveOnly = h->IsPositiveOnly() || v->IsPositiveOnly();
    for (unsigned i = first; i <= last; ++i) {
        const SPlotXYPoint& p = points_[i];
        if (std::isnan(p.X) || std::isnan(p.Y)) continue;
        if (positiveOnly && !IsOnScale(p.X, p.Y)) continue;
        reducer_.Add({h->ValueToScreen(p.X), v->ValueToScreen(p.Y)});
    }
}

void CPlotLineSeries::DrawPolylines(QPainter* painter, const PlotRect& clip, bool withShadow,
                                    const plot::PixelBuffer* direct) {
    const std::vector<PlotPoint>& vertices = reducer_.Finish();
    if (vertices.size() < 2) return;
    if (direct) {
        if (withShadow) {
            shifted_.resize(vertices.size());
            for (std::size_t i = 0; i < vertices.size(); ++i)
                shifted_[i] = {vertices[i].x + shadow_depth_, vertices[i].y + shadow_depth_};
            plot::RasterPolyline(*direct, clip, shifted_.data(), shifted_.size(), shadow_colour_.rgb());
        }
        plot::RasterPolyline(*direct, clip, vertices.data(), vertices.size(), colour_.rgb());
        return;
    }
    vertices_.resize(vertices.size());
    if (withShadow) {
        for (std::size_t i = 0; i < vertices.size(); ++i)
            vertices_[i] = QPoint(vertices[i].x + shadow_depth_, vertices[i].y + shadow_depth_);
        painter->setPen(MakePen(shadow_colour_));
        painter->drawPolyline(vertices_.data(), int(vertices_.size()));
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) vertices_[i] = QPoint(vertices[i].x, vertices[i].y);
    painter->setPen(MakePen(colour_));
    painter->drawPolyline(vertices_.data(), int(vertices_.size()));
}

void CPlotLineSeries::DrawAll(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    const unsigned count = GetPointsCount();
    if (first > 0) --first;
    if (last < count - 1) ++last;
    if (last == first) return;
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(plot::ToQRect(plotting_rect_), Qt::IntersectClip);
    if (smooth_) {
        DrawSmooth(painter);
    } else {
        plot::PixelBuffer buffer;
        const bool direct = DirectPixels(painter, buffer);
        reducer_.Clear();
        reducer_.SetReduceColumns(ReducesColumns(last - first + 1, direct));
        CollectVertices(first, last);
        last_drawn_index_ = last;
        DrawPolylines(painter, plotting_rect_, shadow_, direct ? &buffer : nullptr);
    }
    painter->restore();
}

void CPlotLineSeries::DrawSmooth(QPainter* painter) {
    const unsigned count = GetPointsCount();
    if (count < 3) return;
    std::vector<SPlotXYPoint> knots, c1, c2;
    GetBezierControlPoints(0, count, knots, c1, c2);
    const std::size_t n = c1.size();
    if (n == 0) return;
    auto screen = [this](const SPlotXYPoint& p) {
        PlotPoint s;
        ValueToScreen(p.X, p.Y, s);
        return QPointF(s.x, s.y);
    };
    auto path = [&](double offset) {
        QPainterPath curve(screen(knots[0]) + QPointF(offset, offset));
        for (std::size_t j = 0; j < n; ++j)
            curve.cubicTo(screen(c1[j]) + QPointF(offset, offset), screen(c2[j]) + QPointF(offset, offset),
                          screen(knots[j + 1]) + QPointF(offset, offset));
        return curve;
    };
    painter->setBrush(Qt::NoBrush);
    if (shadow_) {
        painter->setPen(MakePen(shadow_colour_));
        painter->drawPath(path(shadow_depth_));
    }
    painter->setPen(MakePen(colour_));
    painter->drawPath(path(0));
}

void CPlotLineSeries::DrawNewPoints(QPainter* painter) {
    if (!visible_) return;
    if (shadow_ || smooth_) {
        DrawAll(painter);
        return;
    }
    if (!plot::CanPaint(painter) || !host_ || !horizontal_axis_ || !vertical_axis_) return;
    const unsigned count = GetPointsCount();
    if (count < 2 || last_drawn_index_ >= count - 1) return;
    // Only the new segments that can be seen: from the last drawn point (or
    // one before the shown range) to one after the shown range.
    unsigned from = last_drawn_index_, to = count - 1;
    unsigned first = 0, last = 0;
    if (GetVisiblePoints(first, last)) {
        if (first > 0) --first;
        if (last < count - 1) ++last;
        from = std::max(from, first);
        to = std::min(to, last);
    }
    if (to > from) {
        painter->save();
        painter->setBackgroundMode(Qt::TransparentMode);
        const PlotRect clip = host_->GetPlottingRect();
        painter->setClipRect(plot::ToQRect(clip), Qt::IntersectClip);
        plot::PixelBuffer buffer;
        const bool direct = DirectPixels(painter, buffer);
        reducer_.Clear();
        reducer_.SetReduceColumns(ReducesColumns(to - from + 1, direct));
        CollectVertices(from, to);
        DrawPolylines(painter, clip, false, direct ? &buffer : nullptr);
        painter->restore();
    }
    last_drawn_index_ = count - 1;
}

void CPlotLineSeries::DrawLegend(QPainter* painter, const PlotRect& iconRect) {
    if (name_.isEmpty() || !plot::CanPaint(painter)) return;
    painter->save();
    painter->setPen(GeometricPen(colour_, 10, pen_style_));
    const int y = (iconRect.top + iconRect.bottom) / 2;
    plot::DrawLine(painter, {iconRect.left + 5, y}, {iconRect.right - 5, y});
    painter->restore();
}

bool CPlotLineSeries::IsNearLine(const PlotPoint& s1, const PlotPoint& s2, const PlotPoint& p) {
    const double dx = double(s2.x) - s1.x, dy = double(s2.y) - s1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return false;
    const double u = ((p.x - double(s1.x)) * dx + (p.y - double(s1.y)) * dy) / (length * length);
    if (!(u >= 0 && u <= 1)) return false;
    return std::fabs(p.x - (s1.x + u * dx)) <= 3 && std::fabs(p.y - (s1.y + u * dy)) <= 3;
}

bool CPlotLineSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    unsigned first = 0, last = 0;
    if (!visible_ || !horizontal_axis_ || !vertical_axis_ || !GetVisiblePoints(first, last)) return false;
    const unsigned count = GetPointsCount();
    if (first > 0) --first;
    if (last < count - 1) ++last;
    for (unsigned i = first; i < last; ++i) {
        const PlotPoint s1 = GetPointScreenCoord(i);
        const PlotPoint s2 = GetPointScreenCoord(i + 1);
        if (!IsNearLine(s1, s2, screenPoint)) continue;
        if (std::abs(screenPoint.x - s1.x) <= 5 && std::abs(screenPoint.y - s1.y) <= 5) index = i;
        if (std::abs(screenPoint.x - s2.x) <= 5 && std::abs(screenPoint.y - s2.y) <= 5) index = i + 1;
        return true;
    }
    return false;
}
