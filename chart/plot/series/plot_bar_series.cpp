#include "chart/plot/series/plot_bar_series.h"

#include "chart/plot/decor/plot_font.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/geometry/bar_layout.h"
#include "chart/plot/geometry/series_shapes.h"
#include "chart/plot/plot_host.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>

using plot::PlotPoint;
using plot::PlotRect;

CPlotBarSeries::CPlotBarSeries(PlotHost* parent) : CPlotXYSeries(parent) {
    m_ShadowDepth = 3;
    m_Shadow = false;
}

void CPlotBarSeries::SetHorizontal(bool horizontal) {
    m_Horizontal = horizontal;
    SetSeriesOrdering(horizontal ? poYOrdering : poXOrdering);
    RefreshParent();
}

void CPlotBarSeries::SetBorderColor(const QColor& colour) {
    m_BorderColour = colour;
    RefreshParent();
}

void CPlotBarSeries::SetBorderWidth(int width) {
    m_BorderWidth = width;
    RefreshParent();
}

void CPlotBarSeries::SetBarWidth(int width) {
    m_BarWidth = width;
    RefreshParent();
}

void CPlotBarSeries::SetGroupId(int groupId) {
    m_GroupId = groupId;
    RefreshParent();
}

void CPlotBarSeries::SetStacked(bool stacked) {
    m_Stacked = stacked;
    RefreshParent();
}

void CPlotBarSeries::ShowGradient(bool show) {
    m_Gradient = show;
    RefreshParent();
}

void CPlotBarSeries::SetGradient(const QColor& colour, int kind) {
    m_GradientColour = colour;
    m_GradientKind = kind;
    RefreshParent();
}

std::vector<const CPlotBarSeries*> CPlotBarSeries::ChartBars() const {
    std::vector<const CPlotBarSeries*> bars;
    if (m_pParentCtrl)
        for (const CPlotSeries* s : m_pParentCtrl->GetAllSeries())
            if (const auto* bar = dynamic_cast<const CPlotBarSeries*>(s)) bars.push_back(bar);
    if (std::find(bars.begin(), bars.end(), this) == bars.end()) bars.push_back(this);
    return bars;
}

void CPlotBarSeries::RefreshStackedCache() const {
    m_StackedList.clear();
    if (!m_Stacked) return;
    for (const CPlotBarSeries* bar : ChartBars())
        if (bar->m_GroupId == m_GroupId && bar->m_Stacked) m_StackedList.push_back(bar);
}

int CPlotBarSeries::GetBarOffset() const {
    const std::vector<const CPlotBarSeries*> bars = ChartBars();
    std::vector<plot::BarSlot> barSlots;
    std::size_t self = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (bars[i] == this) self = i;
        barSlots.push_back({bars[i]->m_GroupId, bars[i]->m_Stacked, bars[i]->m_BarWidth});
    }
    return plot::BarOffset(barSlots, self, kBarSpacing);
}

PlotRect CPlotBarSeries::GetBarRectangle(unsigned index, int offset) const {
    const SPlotXYPoint& p = m_Points[index];
    // A stacked series that is not the first of its stack starts where the
    // ones before it end.
    const bool onOthers = m_Stacked && !m_StackedList.empty() && m_StackedList.front() != this;
    double sx = 0, sy = 0;
    if (onOthers) {
        for (const CPlotBarSeries* s : m_StackedList) {
            if (s == this) break;
            if (index >= s->GetPointsCount()) continue;
            sx += s->m_Points[index].X;
            sy += s->m_Points[index].Y;
        }
    }
    const CPlotAxis* h = m_pHorizontalAxis;
    const CPlotAxis* v = m_pVerticalAxis;
    const PlotRect& r = m_PlottingRect;
    if (!m_Horizontal) {
        const int x1 = h->ValueToScreen(p.X) + offset;
        const int x2 = x1 + m_BarWidth;
        int y1, y2;
        if (onOthers) {
            y1 = v->ValueToScreen(sy);
            y2 = v->ValueToScreen(sy + p.Y);
        } else {
            y1 = v->ValueToScreen(p.Y);
            y2 = m_AutomaticBaseLine ? r.top + static_cast<int>(std::int64_t(r.bottom - r.top) * h->GetPosition() / 100)
                                     : v->ValueToScreen(m_BaseLine);
        }
        return plot::NormalisedRect(x1, y1, x2, y2);
    }
    const int y1 = v->ValueToScreen(p.Y) + offset;
    const int y2 = y1 + m_BarWidth;
    int x1, x2;
    if (onOthers) {
        x1 = h->ValueToScreen(sx);
        x2 = h->ValueToScreen(sx + p.X);
    } else {
        x1 = h->ValueToScreen(p.X);
        x2 = m_AutomaticBaseLine ? r.left + static_cast<int>(std::int64_t(r.right - r.left) * v->GetPosition() / 100)
                                 : h->ValueToScreen(m_BaseLine);
    }
    return plot::NormalisedRect(x1, y1, x2, y2);
}

void CPlotBarSeries::DrawBar(QPainter* painter, const PlotRect& r) const {
    if (m_Shadow) plot::FillRect(painter, r.Offset(m_ShadowDepth, m_ShadowDepth), m_ShadowColour);
    plot::FillRect(painter, r, m_BorderColour);
    const PlotRect inner = r.Deflated(m_BorderWidth);
    if (inner.IsEmpty()) return;
    if (m_Gradient)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(inner), m_Colour, m_GradientColour, m_GradientKind);
    else
        plot::FillRect(painter, inner, m_Colour);
}

void CPlotBarSeries::DrawRange(QPainter* painter, unsigned from, unsigned to) {
    const int offset = GetBarOffset();
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(plot::ToQRect(m_PlottingRect.Deflated(1)), Qt::IntersectClip);
    for (unsigned i = from; i <= to; ++i)
        if (IsOnScale(m_Points[i].X, m_Points[i].Y)) DrawBar(painter, GetBarRectangle(i, offset));
    painter->restore();
}

void CPlotBarSeries::DrawAll(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    RefreshStackedCache();
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    const unsigned count = GetPointsCount();
    if (first > 0) --first;
    if (last < count - 1) ++last;
    DrawRange(painter, first, last);
    m_LastDrawnIndex = last + 1;
}

void CPlotBarSeries::DrawNewPoints(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    const unsigned count = GetPointsCount();
    if (m_LastDrawnIndex >= count) return;
    RefreshStackedCache();
    DrawRange(painter, m_LastDrawnIndex, count - 1);
    m_LastDrawnIndex = count;
}

void CPlotBarSeries::DrawLegend(QPainter* painter, const PlotRect& iconRect) {
    if (m_Name.isEmpty() || !plot::CanPaint(painter)) return;
    plot::FillRect(painter, iconRect, m_BorderColour);
    const PlotRect inner = iconRect.Deflated(m_BorderWidth);
    if (inner.IsEmpty()) return;
    if (m_Gradient)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(inner), m_Colour, m_GradientColour, m_GradientKind);
    else
        plot::FillRect(painter, inner, m_Colour);
}

bool CPlotBarSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    if (!m_Visible || !m_pHorizontalAxis || !m_pVerticalAxis) return false;
    RefreshStackedCache();
    const int offset = GetBarOffset();
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return false;
    for (unsigned i = first; i < last; ++i) {
        if (GetBarRectangle(i, offset).Contains(screenPoint)) {
            index = i;
            return true;
        }
    }
    return false;
}
