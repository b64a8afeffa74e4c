#include "chart/plot/series/plot_candlestick_series.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/decor/plot_shapes.h"
#include "chart/plot/geometry/series_shapes.h"

#include <QPainter>

using plot::PlotPoint;
using plot::PlotRect;

CPlotCandlestickSeries::CPlotCandlestickSeries(PlotHost* parent) : CPlotSeriesBase<SPlotCandlestickPoint>(parent) {
    shadow_ = true;
}

void CPlotCandlestickSeries::AddPoint(double x, double low, double high, double open, double close) {
    AddPoint(SPlotCandlestickPoint(x, low, high, open, close));
}

void CPlotCandlestickSeries::SetWidth(int width) {
    candle_width_ = width;
    RefreshParent();
}

void CPlotCandlestickSeries::DrawCandle(QPainter* painter, const SPlotCandlestickPoint& p) const {
    if (!IsOnScale(p.XValue, p.Low) || !IsOnScale(p.XValue, p.High) || !IsOnScale(p.XValue, p.Open) ||
        !IsOnScale(p.XValue, p.Close))
        return;
    const CPlotAxis* v = vertical_axis_;
    const int x = horizontal_axis_->ValueToScreen(p.XValue);
    const int o = v->ValueToScreen(p.Open), c = v->ValueToScreen(p.Close);
    const int l = v->ValueToScreen(p.Low), h = v->ValueToScreen(p.High);
    const int d = shadow_depth_;
    const PlotRect body = plot::CandleBody(x, o, c, candle_width_);
    const QPen shadowPen = plot::ThinPen(shadow_colour_);
    painter->setPen(shadowPen);
    painter->setBrush(shadow_colour_);
    if (shadow_) {
        plot::DrawRectangleShape(painter, body.Offset(d, d));
        plot::DrawLine(painter, {x + d, o + d}, {x + d, h + d});
        plot::DrawLine(painter, {x + d, c + d}, {x + d, l + d});
    }
    // Filled when the value fell, white when it rose.
    painter->setBrush(p.Open > p.Close ? colour_ : QColor(255, 255, 255));
    painter->setPen(plot::ThinPen(colour_));
    plot::DrawLine(painter, {x, o}, {x, h});
    plot::DrawLine(painter, {x, c}, {x, l});
    plot::DrawRectangleShape(painter, body);
}

void CPlotCandlestickSeries::DrawRange(QPainter* painter, unsigned from, unsigned to) {
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(plot::ToQRect(plotting_rect_), Qt::IntersectClip);
    for (unsigned i = from; i <= to; ++i) DrawCandle(painter, points_[i]);
    painter->restore();
}

void CPlotCandlestickSeries::DrawAll(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    DrawRange(painter, first, last);
    last_drawn_index_ = last + 1;
}

void CPlotCandlestickSeries::DrawNewPoints(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    const unsigned count = GetPointsCount();
    if (last_drawn_index_ >= count) return;
    DrawRange(painter, last_drawn_index_, count - 1);
    last_drawn_index_ = count;
}

void CPlotCandlestickSeries::DrawLegend(QPainter* painter, const PlotRect& s) {
    if (name_.isEmpty() || !plot::CanPaint(painter)) return;
    painter->save();
    const PlotRect body = plot::CandleLegendBody(s, candle_width_);
    painter->setPen(plot::ThinPen(colour_));
    painter->setBrush(colour_);
    plot::DrawRectangleShape(painter, body);
    const int mid = s.left + s.Width() / 2;
    plot::DrawLine(painter, {mid, body.top}, {mid, s.top});
    plot::DrawLine(painter, {mid, body.bottom}, {mid, s.bottom});
    painter->restore();
}

bool CPlotCandlestickSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    unsigned first = 0, last = 0;
    if (!visible_ || !horizontal_axis_ || !vertical_axis_ || !GetVisiblePoints(first, last)) return false;
    if (first > 0) --first;
    const CPlotAxis* v = vertical_axis_;
    for (unsigned i = first; i <= last; ++i) {
        const SPlotCandlestickPoint& p = points_[i];
        const PlotRect box = plot::CandleHitBox(horizontal_axis_->ValueToScreen(p.XValue), v->ValueToScreen(p.Low),
                                                v->ValueToScreen(p.High), candle_width_);
        if (box.Contains(screenPoint)) {
            index = i;
            return true;
        }
    }
    return false;
}
