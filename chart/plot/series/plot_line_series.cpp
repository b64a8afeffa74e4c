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

CPlotLineSeries::CPlotLineSeries(PlotHost* parent) : CPlotXYSeries(parent) { m_Shadow = false; }

void CPlotLineSeries::SetWidth(int width) {
    m_PenWidth = width;
    RefreshParent();
}

void CPlotLineSeries::SetPenStyle(int style) {
    m_PenStyle = style;
    RefreshParent();
}

void CPlotLineSeries::SetSmooth(bool smooth) {
    m_Smooth = smooth;
    RefreshParent();
}

QPen CPlotLineSeries::MakePen(const QColor& colour) const {
    if (m_PenStyle != 0) return GeometricPen(colour, m_PenWidth, m_PenStyle);
    if (m_PenWidth <= 1) return plot::ThinPen(colour);
    // A wide plain pen draws with round ends and joins.
    return QPen(QBrush(colour), m_PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

bool CPlotLineSeries::DirectPixels(QPainter* painter, plot::PixelBuffer& buffer) const {
    if (m_PenStyle != 0 || m_PenWidth > 1) return false;
    PlotRect deviceClip;  // the series clips to its own rectangle
    return plot::DirectTarget(painter, buffer, deviceClip);
}

bool CPlotLineSeries::ReducesColumns(unsigned points, bool direct) const {
    const int width = std::max(m_PlottingRect.Width(), 1);
    return direct && std::uint64_t(points) > 4u * std::uint64_t(width);
}

void CPlotLineSeries::CollectVertices(unsigned first, unsigned last) {
    const CPlotAxis* h = m_pHorizontalAxis;
    const CPlotAxis* v = m_pVerticalAxis;
    const bool positiveOnly = h->IsPositiveOnly() || v->IsPositiveOnly();
    for (unsigned i = first; i <= last; ++i) {
        const SPlotXYPoint& p = m_Points[i];
        if (std::isnan(p.X) || std::isnan(p.Y)) continue;
        if (positiveOnly && !IsOnScale(p.X, p.Y)) continue;
        m_Reducer.Add({h->ValueToScreen(p.X), v->ValueToScreen(p.Y)});
    }
}

void CPlotLineSeries::DrawPolylines(QPainter* painter, const PlotRect& clip, bool withShadow,
                                    const plot::PixelBuffer* direct) {
    const std::vector<PlotPoint>& vertices = m_Reducer.Finish();
    if (vertices.size() < 2) return;
    if (direct) {
        if (withShadow) {
            m_Shifted.resize(vertices.size());
            for (std::size_t i = 0; i < vertices.size(); ++i)
                m_Shifted[i] = {vertices[i].x + m_ShadowDepth, vertices[i].y + m_ShadowDepth};
            plot::RasterPolyline(*direct, clip, m_Shifted.data(), m_Shifted.size(), m_ShadowColour.rgb());
        }
        plot::RasterPolyline(*direct, clip, vertices.data(), vertices.size(), m_Colour.rgb());
        return;
    }
    m_Vertices.resize(vertices.size());
    if (withShadow) {
        for (std::size_t i = 0; i < vertices.size(); ++i)
            m_Vertices[i] = QPoint(vertices[i].x + m_ShadowDepth, vertices[i].y + m_ShadowDepth);
        painter->setPen(MakePen(m_ShadowColour));
        painter->drawPolyline(m_Vertices.data(), int(m_Vertices.size()));
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) m_Vertices[i] = QPoint(vertices[i].x, vertices[i].y);
    painter->setPen(MakePen(m_Colour));
    painter->drawPolyline(m_Vertices.data(), int(m_Vertices.size()));
}

void CPlotLineSeries::DrawAll(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    const unsigned count = GetPointsCount();
    if (first > 0) --first;
    if (last < count - 1) ++last;
    if (last == first) return;
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(plot::ToQRect(m_PlottingRect), Qt::IntersectClip);
    if (m_Smooth) {
        DrawSmooth(painter);
    } else {
        plot::PixelBuffer buffer;
        const bool direct = DirectPixels(painter, buffer);
        m_Reducer.Clear();
        m_Reducer.SetReduceColumns(ReducesColumns(last - first + 1, direct));
        CollectVertices(first, last);
        m_LastDrawnIndex = last;
        DrawPolylines(painter, m_PlottingRect, m_Shadow, direct ? &buffer : nullptr);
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
    if (m_Shadow) {
        painter->setPen(MakePen(m_ShadowColour));
        painter->drawPath(path(m_ShadowDepth));
    }
    painter->setPen(MakePen(m_Colour));
    painter->drawPath(path(0));
}

void CPlotLineSeries::DrawNewPoints(QPainter* painter) {
    if (!m_Visible) return;
    if (m_Shadow || m_Smooth) {
        DrawAll(painter);
        return;
    }
    if (!plot::CanPaint(painter) || !m_pParentCtrl || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    const unsigned count = GetPointsCount();
    if (count < 2 || m_LastDrawnIndex >= count - 1) return;
    // Only the new segments that can be seen: from the last drawn point (or
    // one before the shown range) to one after the shown range.
    unsigned from = m_LastDrawnIndex, to = count - 1;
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
        const PlotRect clip = m_pParentCtrl->GetPlottingRect();
        painter->setClipRect(plot::ToQRect(clip), Qt::IntersectClip);
        plot::PixelBuffer buffer;
        const bool direct = DirectPixels(painter, buffer);
        m_Reducer.Clear();
        m_Reducer.SetReduceColumns(ReducesColumns(to - from + 1, direct));
        CollectVertices(from, to);
        DrawPolylines(painter, clip, false, direct ? &buffer : nullptr);
        painter->restore();
    }
    m_LastDrawnIndex = count - 1;
}

void CPlotLineSeries::DrawLegend(QPainter* painter, const PlotRect& iconRect) {
    if (m_Name.isEmpty() || !plot::CanPaint(painter)) return;
    painter->save();
    painter->setPen(GeometricPen(m_Colour, 10, m_PenStyle));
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
    if (!m_Visible || !m_pHorizontalAxis || !m_pVerticalAxis || !GetVisiblePoints(first, last)) return false;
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
