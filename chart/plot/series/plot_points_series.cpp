#include "chart/plot/series/plot_points_series.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/decor/plot_shapes.h"
#include "chart/plot/geometry/series_shapes.h"

#include <QPainter>
#include <cstdlib>

using plot::PlotPoint;
using plot::PlotRect;

void CPlotPointsSeries::SetPointSize(int width, int height) {
    m_PointWidth = width;
    m_PointHeight = height;
    RefreshParent();
}

void CPlotPointsSeries::SetPointType(int type) {
    m_PointType = type;
    RefreshParent();
}

void CPlotPointsSeries::SetBorderColor(const QColor& colour) {
    m_BorderColour = colour;
    RefreshParent();
}

void CPlotPointsSeries::DrawShape(QPainter* painter, const PlotRect& r, int offset) const {
    switch (m_PointType) {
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
    painter->setClipRect(plot::ToQRect(m_PlottingRect), Qt::IntersectClip);
    const QPen shadowPen = plot::ThinPen(m_ShadowColour);
    const QPen borderPen = plot::ThinPen(m_BorderColour);
    for (unsigned i = from; i <= to; ++i) {
        const SPlotXYPoint& p = m_Points[i];
        if (!IsOnScale(p.X, p.Y)) continue;
        const PlotRect r = plot::PointRect(GetPointScreenCoord(i), m_PointWidth, m_PointHeight);
        if (m_Shadow) {
            painter->setPen(shadowPen);
            painter->setBrush(m_ShadowColour);
            DrawShape(painter, r, m_ShadowDepth);
        }
        painter->setPen(borderPen);
        painter->setBrush(m_Colour);
        DrawShape(painter, r, 0);
    }
    painter->restore();
}

void CPlotPointsSeries::DrawAll(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    DrawRange(painter, first, last);
    m_LastDrawnIndex = last + 1;
}

void CPlotPointsSeries::DrawNewPoints(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    const unsigned count = GetPointsCount();
    if (m_LastDrawnIndex >= count) return;
    DrawRange(painter, m_LastDrawnIndex, count - 1);
    m_LastDrawnIndex = count;
}

void CPlotPointsSeries::DrawLegend(QPainter* painter, const PlotRect& iconRect) {
    if (m_Name.isEmpty() || !plot::CanPaint(painter)) return;
    painter->save();
    painter->setBrush(m_Colour);
    DrawShape(painter, plot::PointLegendRect(iconRect, m_PointWidth, m_PointHeight), 0);
    painter->restore();
}

bool CPlotPointsSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    unsigned first = 0, last = 0;
    if (!m_Visible || !m_pHorizontalAxis || !m_pVerticalAxis || !GetVisiblePoints(first, last)) return false;
    for (unsigned i = first; i < last; ++i) {
        const PlotPoint s = GetPointScreenCoord(i);
        if (std::abs(screenPoint.x - s.x) <= 5 && std::abs(screenPoint.y - s.y) <= 5) {
            index = i;
            return true;
        }
    }
    return false;
}
