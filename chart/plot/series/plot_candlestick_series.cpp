#include "chart/plot/series/plot_candlestick_series.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/decor/plot_shapes.h"
#include "chart/plot/geometry/series_shapes.h"

#include <QPainter>

using plot::PlotPoint;
using plot::PlotRect;

CPlotCandlestickSeries::CPlotCandlestickSeries(PlotHost* parent) : CPlotSeriesBase<SPlotCandlestickPoint>(parent) {
    m_Shadow = true;
}

void CPlotCandlestickSeries::AddPoint(double x, double low, double high, double open, double close) {
    AddPoint(SPlotCandlestickPoint(x, low, high, open, close));
}

void CPlotCandlestickSeries::SetWidth(int width) {
    m_CandleWidth = width;
    RefreshParent();
}

void CPlotCandlestickSeries::DrawCandle(QPainter* painter, const SPlotCandlestickPoint& p) const {
    if (!IsOnScale(p.XValue, p.Low) || !IsOnScale(p.XValue, p.High) || !IsOnScale(p.XValue, p.Open) ||
        !IsOnScale(p.XValue, p.Close))
        return;
    const CPlotAxis* v = m_pVerticalAxis;
    const int x = m_pHorizontalAxis->ValueToScreen(p.XValue);
    const int o = v->ValueToScreen(p.Open), c = v->ValueToScreen(p.Close);
    const int l = v->ValueToScreen(p.Low), h = v->ValueToScreen(p.High);
    const int d = m_ShadowDepth;
    const PlotRect body = plot::CandleBody(x, o, c, m_CandleWidth);
    const QPen shadowPen = plot::ThinPen(m_ShadowColour);
    painter->setPen(shadowPen);
    painter->setBrush(m_ShadowColour);
    if (m_Shadow) {
        plot::DrawRectangleShape(painter, body.Offset(d, d));
        plot::DrawLine(painter, {x + d, o + d}, {x + d, h + d});
        plot::DrawLine(painter, {x + d, c + d}, {x + d, l + d});
    }
    // Filled when the value fell, white when it rose.
    painter->setBrush(p.Open > p.Close ? m_Colour : QColor(255, 255, 255));
    painter->setPen(plot::ThinPen(m_Colour));
    plot::DrawLine(painter, {x, o}, {x, h});
    plot::DrawLine(painter, {x, c}, {x, l});
    plot::DrawRectangleShape(painter, body);
}

void CPlotCandlestickSeries::DrawRange(QPainter* painter, unsigned from, unsigned to) {
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(plot::ToQRect(m_PlottingRect), Qt::IntersectClip);
    for (unsigned i = from; i <= to; ++i) DrawCandle(painter, m_Points[i]);
    painter->restore();
}

void CPlotCandlestickSeries::DrawAll(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    DrawRange(painter, first, last);
    m_LastDrawnIndex = last + 1;
}

void CPlotCandlestickSeries::DrawNewPoints(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pHorizontalAxis || !m_pVerticalAxis) return;
    const unsigned count = GetPointsCount();
    if (m_LastDrawnIndex >= count) return;
    DrawRange(painter, m_LastDrawnIndex, count - 1);
    m_LastDrawnIndex = count;
}

void CPlotCandlestickSeries::DrawLegend(QPainter* painter, const PlotRect& s) {
    if (m_Name.isEmpty() || !plot::CanPaint(painter)) return;
    painter->save();
    const PlotRect body = plot::CandleLegendBody(s, m_CandleWidth);
    painter->setPen(plot::ThinPen(m_Colour));
    painter->setBrush(m_Colour);
    plot::DrawRectangleShape(painter, body);
    const int mid = s.left + s.Width() / 2;
    plot::DrawLine(painter, {mid, body.top}, {mid, s.top});
    plot::DrawLine(painter, {mid, body.bottom}, {mid, s.bottom});
    painter->restore();
}

bool CPlotCandlestickSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    unsigned first = 0, last = 0;
    if (!m_Visible || !m_pHorizontalAxis || !m_pVerticalAxis || !GetVisiblePoints(first, last)) return false;
    if (first > 0) --first;
    const CPlotAxis* v = m_pVerticalAxis;
    for (unsigned i = first; i <= last; ++i) {
        const SPlotCandlestickPoint& p = m_Points[i];
        const PlotRect box = plot::CandleHitBox(m_pHorizontalAxis->ValueToScreen(p.XValue), v->ValueToScreen(p.Low),
                                                v->ValueToScreen(p.High), m_CandleWidth);
        if (box.Contains(screenPoint)) {
            index = i;
            return true;
        }
    }
    return false;
}
