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
    if (max_ == min_) {
        f(min_);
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
    if (horizontal_) return start_pos_ <= s && s <= end_pos_;
    return end_pos_ <= s && s <= start_pos_;
}

PlotSize CPlotAxis::GetLargestTick(QPainter*) {
    if (max_ != min_) {
        bool any = false;
        ForEachTick([&](double v) { any = any || IsLabelOnAxis(v); });
        return any ? PlotSize{30, 16} : PlotSize{};
    }
    const QFontMetrics metrics(plot::PointFont(font_size_, font_face_));
    const QString text = GetTickLabel(min_);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

int CPlotAxis::ClipMargin(const PlotRect& chart, PlotRect& plotting, QPainter* painter) {
    if (!visible_) return 0;
    const PlotSize tick = GetLargestTick(painter);
    const PlotSize label = label_->GetSize(painter);
    int margin = margin_size_;
    if (horizontal_) {
        if (auto_margin_) margin = margin_size_ = 6 + tick.cy + label.cy;
        const int right = chart.right - (tick.cx / 2 + 3);
        if (!secondary_) {
            const int bottom = chart.bottom - margin;
            if (bottom < plotting.bottom) plotting.bottom = bottom;
        } else {
            const int top = chart.top + margin;
            if (top > plotting.top) plotting.top = top;
        }
        if (right < plotting.right) plotting.right = right;
    } else {
        if (auto_margin_) margin = margin_size_ = 10 + tick.cx + label.cx;
        const int top = chart.top + tick.cy / 2 + 3;
        if (!secondary_) {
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
    if (!visible_ || !plot::CanPaint(painter)) return;
    painter->save();
    painter->setFont(plot::PointFont(font_size_, font_face_));
    painter->setPen(plot::ThinPen(axis_color_));
    const PlotRect& r = axis_rect_;
    if (horizontal_) {
        const int y = secondary_ ? r.bottom - 1 : r.top + 1;
        plot::DrawLine(painter, {start_pos_, y}, {end_pos_, y});
    } else {
        const int x = secondary_ ? r.left + 1 : r.right - 1;
        plot::DrawLine(painter, {x, start_pos_}, {x, end_pos_});
    }
    const int tickHeight = GetLargestTick(painter).cy;
    DrawLabel(painter, tickHeight);
    grid_->ClearTicks();
    ForEachTick([&](double v) { DrawTick(painter, v, tickHeight); });
    painter->restore();
    grid_->Draw(painter);
}

void CPlotAxis::DrawTick(QPainter* painter, double value, int) {
    const int t = GetTickPos(value);
    const int l = ValueToScreen(value);
    const QString text = GetTickLabel(value);
    const PlotSize size = plot::TextExtent(painter, text);
    const int w = size.cx, h = size.cy;
    const PlotSize label = label_->GetSize(painter);
    const bool labelOn = IsLabelOnAxis(value);
    const bool markOn = horizontal_ ? (start_pos_ <= t && t <= end_pos_) : (end_pos_ <= t && t <= start_pos_);
    const PlotRect& r = axis_rect_;
    plot::PlotPoint from, to, corner;
    if (horizontal_ && !secondary_) {
        from = {t, r.top + 1};
        to = {t, r.top + 4};
        corner = {l - w / 2, r.top + 5};
    } else if (horizontal_) {
        from = {t, r.bottom - 1};
        to = {t, r.bottom - 4};
        corner = {l - w / 2, r.bottom - 5 - h};
    } else if (!secondary_) {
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
        painter->setPen(text_color_);
        plot::TextOut(painter, corner.x, corner.y, text);
        painter->setPen(pen);
    }
    grid_->AddTick(t);
}

void CPlotAxis::DrawLabel(QPainter* painter, int tickHeight) {
    const PlotSize label = label_->GetSize(painter);
    const int m = static_cast<int>(std::abs((end_pos_ + start_pos_) / 2.0));
    const PlotRect& r = axis_rect_;
    int x = 0, y = 0;
    if (horizontal_ && !secondary_) {
        x = m - label.cx / 2;
        y = r.top + tickHeight + 2;
    } else if (horizontal_) {
        x = m - label.cx / 2;
        y = r.top;
    } else if (!secondary_) {
        x = r.left;
        y = m + label.cy / 2;
    } else {
        x = r.right - label.cx - 2;
        y = m + label.cy / 2;
    }
    label_->SetPosition(x, y, painter);
    label_->Draw(painter);
}
