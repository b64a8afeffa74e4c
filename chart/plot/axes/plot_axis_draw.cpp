// Layout and drawing of an axis: margins, axis line, ticks, tick labels, the
// axis label and the grid.

#include "chart/plot/axes/plot_axis.h"
#include "chart/plot/axes/plot_grid.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/geometry/standard_ticks.h"

#include <QFontMetrics>
#include <QPainter>

using plot::PlotRect;
using plot::PlotSize;

template <typename F>
void CPlotAxis::ForEachTick(F f) const {
    if (m_Max == m_Min) {
        f(m_Min);
        return;
    }
    double v = GetFirstTickValue();
    f(v);
    const int bound = plot::TickBound(GetAxisLength());
    double next = 0;
    for (int n = 1; n < bound && GetNextTickValue(v, next); ++n) {
        if (!(next > v)) break;  // the step is lost in the resolution of v
        v = next;
        f(v);
    }
}

bool CPlotAxis::IsLabelOnAxis(double value) const {
    const int s = ValueToScreen(value);
    if (m_Horizontal) return m_StartPos <= s && s <= m_EndPos;
    return m_EndPos <= s && s <= m_StartPos;
}

PlotSize CPlotAxis::GetLargestTick(QPainter*) {
    if (m_Max != m_Min) {
        bool any = false;
        ForEachTick([&](double v) { any = any || IsLabelOnAxis(v); });
        return any ? PlotSize{30, 16} : PlotSize{};
    }
    const QFontMetrics metrics(plot::PointFont(m_FontSize, m_FontFace));
    const QString text = GetTickLabel(m_Min);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

int CPlotAxis::ClipMargin(const PlotRect& chart, PlotRect& plotting, QPainter* painter) {
    if (!m_Visible) return 0;
    const PlotSize tick = GetLargestTick(painter);
    const PlotSize label = m_pLabel->GetSize(painter);
    int margin = m_MarginSize;
    if (m_Horizontal) {
        if (m_AutoMargin) margin = m_MarginSize = 6 + tick.cy + label.cy;
        const int right = chart.right - (tick.cx / 2 + 3);
        if (!m_Secondary) {
            const int bottom = chart.bottom - margin;
            if (bottom < plotting.bottom) plotting.bottom = bottom;
        } else {
            const int top = chart.top + margin;
            if (top > plotting.top) plotting.top = top;
        }
        if (right < plotting.right) plotting.right = right;
    } else {
        if (m_AutoMargin) margin = m_MarginSize = 10 + tick.cx + label.cx;
        const int top = chart.top + tick.cy / 2 + 3;
        if (!m_Secondary) {
            const int left = chart.left + margin;
            if (left > plotting.left) plotting.left = left;
        } else {
            const int right = chart.right - margin;
            if (right < plotting.right) plotting.right = right;
        }
        if (top > plotting.top) plotting.top = top;
    }
    return margin;
}

void CPlotAxis::Draw(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter)) return;
    painter->save();
    painter->setFont(plot::PointFont(m_FontSize, m_FontFace));
    painter->setPen(plot::ThinPen(m_AxisColor));
    const PlotRect& r = m_AxisRect;
    if (m_Horizontal) {
        const int y = m_Secondary ? r.bottom - 1 : r.top + 1;
        plot::DrawLine(painter, {m_StartPos, y}, {m_EndPos, y});
    } else {
        const int x = m_Secondary ? r.left + 1 : r.right - 1;
        plot::DrawLine(painter, {x, m_StartPos}, {x, m_EndPos});
    }
    const int tickHeight = GetLargestTick(painter).cy;
    DrawLabel(painter, tickHeight);
    m_pGrid->ClearTicks();
    ForEachTick([&](double v) { DrawTick(painter, v, tickHeight); });
    painter->restore();
    m_pGrid->Draw(painter);
}

void CPlotAxis::DrawTick(QPainter* painter, double value, int) {
    const int t = GetTickPos(value);
    const int l = ValueToScreen(value);
    const QString text = GetTickLabel(value);
    const PlotSize size = plot::TextExtent(painter, text);
    const int w = size.cx, h = size.cy;
    const PlotSize label = m_pLabel->GetSize(painter);
    const bool labelOn = IsLabelOnAxis(value);
    const bool markOn = m_Horizontal ? (m_StartPos <= t && t <= m_EndPos) : (m_EndPos <= t && t <= m_StartPos);
    const PlotRect& r = m_AxisRect;
    plot::PlotPoint from, to, corner;
    if (m_Horizontal && !m_Secondary) {
        from = {t, r.top + 1};
        to = {t, r.top + 4};
        corner = {l - w / 2, r.top + 5};
    } else if (m_Horizontal) {
        from = {t, r.bottom - 1};
        to = {t, r.bottom - 4};
        corner = {l - w / 2, r.bottom - 5 - h};
    } else if (!m_Secondary) {
        from = {r.right - 1, t};
        to = {r.right - 4, t};
        corner = {r.left + label.cx + 4, l - h / 2};
    } else {
        from = {r.left + 1, t};
        to = {r.left + 4, t};
        corner = {r.left + 6, l - h / 2};
    }
    if (markOn) plot::DrawLine(painter, from, to);
    if (labelOn) {
        const QPen pen = painter->pen();
        painter->setPen(m_TextColor);
        plot::TextOut(painter, corner.x, corner.y, text);
        painter->setPen(pen);
    }
    m_pGrid->AddTick(t);
}

void CPlotAxis::DrawLabel(QPainter* painter, int tickHeight) {
    const PlotSize label = m_pLabel->GetSize(painter);
    const int m = static_cast<int>(std::abs((m_EndPos + m_StartPos) / 2.0));
    const PlotRect& r = m_AxisRect;
    int x = 0, y = 0;
    if (m_Horizontal && !m_Secondary) {
        x = m - label.cx / 2;
        y = r.top + tickHeight + 2;
    } else if (m_Horizontal) {
        x = m - label.cx / 2;
        y = r.top;
    } else if (!m_Secondary) {
        x = r.left;
        y = m + label.cy / 2;
    } else {
        x = r.right - label.cx - 2;
        y = m + label.cy / 2;
    }
    m_pLabel->SetPosition(x, y, painter);
    m_pLabel->Draw(painter);
}
