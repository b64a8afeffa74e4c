#include "chart/plot/series/plot_gantt_series.h"

#include "chart/plot/decor/plot_font.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/geometry/series_shapes.h"

#include <QPainter>

using plot::PlotPoint;
using plot::PlotRect;

CPlotGanttSeries::CPlotGanttSeries(PlotHost* parent) : CPlotSeriesBase<SPlotGanttPoint>(parent) {
    m_Shadow = true;
    SetSeriesOrdering(poYOrdering);
}

void CPlotGanttSeries::AddPoint(double startTime, double endTime, double yValue) {
    AddPoint(SPlotGanttPoint(startTime, endTime, yValue));
}

void CPlotGanttSeries::SetBarWidth(int width) {
    m_BarWidth = width;
    RefreshParent();
}

void CPlotGanttSeries::SetBorderThickness(int thickness) {
    m_BorderThickness = thickness;
    RefreshParent();
}

void CPlotGanttSeries::SetBorderColor(const QColor& colour) {
    m_BorderColour = colour;
    RefreshParent();
}

void CPlotGanttSeries::ShowGradient(bool show) {
    m_Gradient = show;
    RefreshParent();
}

void CPlotGanttSeries::SetGradient(const QColor& colour, int kind) {
    m_GradientColour = colour;
    m_GradientKind = kind;
    RefreshParent();
}

PlotRect CPlotGanttSeries::GetBarRect(unsigned index) const {
    const SPlotGanttPoint& p = m_Points[index];
    return plot::GanttBarRect(m_pHorizontalAxis->ValueToScreen(p.StartTime),
                              m_pHorizontalAxis->ValueToScreen(p.EndTime), m_pVerticalAxis->ValueToScreen(p.YValue),
                              m_BarWidth);
}

void CPlotGanttSeries::DrawBar(QPainter* painter, const PlotRect& r) const {
    if (m_Shadow) plot::FillRect(painter, r.Offset(m_ShadowDepth, m_ShadowDepth), m_ShadowColour);
    plot::FillRect(painter, r, m_BorderColour);
    const PlotRect inner = r.Deflated(m_BorderThickness);
    if (inner.IsEmpty()) return;
    if (m_Gradient)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(inner), m_Colour, m_GradientColour, m_GradientKind);
    else
        plot::FillRect(painter, inner, m_Colour);
}

bool CPlotGanttSeries::WidenedRange(unsigned& first, unsigned& last) const {
    if (!GetVisiblePoints(first, last)) return false;
    if (first > 0) --first;
    if (last < GetPointsCount() - 1) ++last;
    return true;
}

void CPlotGanttSeries::DrawRange(QPainter* painter, unsigned from, unsigned to) {
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(plot::ToQRect(m_PlottingRect.Deflated(1)), Qt::IntersectClip);
    for (unsigned i = from; i <= to; ++i) {
        const SPlotGanttPoint& p = m_Points[i];
        if (IsOnScale(p.StartTime, p.YValue) && IsOnScale(p.EndTime, p.YValue)) DrawBar(painter, GetBarRect(i));
    }
    painter->restore();
}

void CPlotGanttSeries::DrawAll(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    unsigned first = 0, last = 0;
    if (!WidenedRange(first, last)) return;
    DrawRange(painter, first, last);
    m_LastDrawnIndex = last + 1;
}

void CPlotGanttSeries::DrawNewPoints(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    const unsigned count = GetPointsCount();
    if (m_LastDrawnIndex >= count) return;
    DrawRange(painter, m_LastDrawnIndex, count - 1);
    m_LastDrawnIndex = count;
}

void CPlotGanttSeries::DrawLegend(QPainter* painter, const PlotRect& s) {
    if (m_Name.isEmpty() || !plot::CanPaint(painter)) return;
    plot::FillRect(painter, s, m_BorderColour);
    const PlotRect inner = s.Deflated(m_BorderThickness);
    if (inner.IsEmpty()) return;
    if (m_Gradient)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(inner), m_Colour, m_GradientColour, m_GradientKind);
    else
        plot::FillRect(painter, inner, m_Colour);
}

bool CPlotGanttSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    unsigned first = 0, last = 0;
    if (!m_Visible || !m_pHorizontalAxis || !m_pVerticalAxis || !WidenedRange(first, last)) return false;
    for (unsigned i = first; i <= last; ++i) {
        if (GetBarRect(i).Contains(screenPoint)) {
            index = i;
            return true;
        }
    }
    return false;
}
