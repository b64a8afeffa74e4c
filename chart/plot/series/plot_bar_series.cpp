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
    shadow_depth_ = 3;
    shadow_ = false;
}

void CPlotBarSeries::SetHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    SetSeriesOrdering(horizontal ? poYOrdering : poXOrdering);
    RefreshParent();
}

void CPlotBarSeries::SetBorderColor(const QColor& colour) {
    border_colour_ = colour;
    RefreshParent();
}

void CPlotBarSeries::SetBorderWidth(int width) {
    border_width_ = width;
    RefreshParent();
}

void CPlotBarSeries::SetBarWidth(int width) {
    bar_width_ = width;
    RefreshParent();
}

void CPlotBarSeries::SetGroupId(int groupId) {
    group_id_ = groupId;
    RefreshParent();
}

void CPlotBarSeries::SetStacked(bool stacked) {
    stacked_ = stacked;
    RefreshParent();
}

void CPlotBarSeries::ShowGradient(bool show) {
    gradient_ = show;
    RefreshParent();
}

void CPlotBarSeries::SetGradient(const QColor& colour, int kind) {
    gradient_colour_ = colour;
    gradient_kind_ = kind;
    RefreshParent();
}

std::vector<const CPlotBarSeries*> CPlotBarSeries::ChartBars() const {
    std::vector<const CPlotBarSeries*> bars;
    if (host_)
        for (const CPlotSeries* s : host_->GetAllSeries())
            if (const auto* bar = dynamic_cast<const CPlotBarSeries*>(s)) bars.push_back(bar);
    if (std::find(bars.begin(), bars.end(), this) == bars.end()) bars.push_back(this);
    return bars;
}

void CPlotBarSeries::RefreshStackedCache() const {
    stacked_list_.clear();
    if (!stacked_) return;
    for (const CPlotBarSeries* bar : ChartBars())
        if (bar->group_id_ == group_id_ && bar->stacked_) stacked_list_.push_back(bar);
}

int CPlotBarSeries::GetBarOffset() const {
    const std::vector<const CPlotBarSeries*> bars = ChartBars();
    std::vector<plot::BarSlot> barSlots;
    std::size_t self = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (bars[i] == this) self = i;
        barSlots.push_back({bars[i]->group_id_, bars[i]->stacked_, bars[i]->bar_width_});
    }
    return plot::BarOffset(barSlots, self, kBarSpacing);
}

PlotRect CPlotBarSeries::GetBarRectangle(unsigned index, int offset) const {
    const SPlotXYPoint& p = points_[index];
    // A stacked series that is not the first of its stack starts where the
    // ones before it end.
    const bool onOthers = stacked_ && !stacked_list_.empty() && stacked_list_.front() != this;
    double sx = 0, sy = 0;
    if (onOthers) {
        for (const CPlotBarSeries* s : stacked_list_) {
            if (s == this) break;
            if (index >= s->GetPointsCount()) continue;
            sx += s->points_[index].X;
            sy += s->points_[index].Y;
        }
    }
    const CPlotAxis* h = horizontal_axis_;
    const CPlotAxis* v = vertical_axis_;
    const PlotRect& r = plotting_rect_;
    if (!horizontal_) {
        const int x1 = h->ValueToScreen(p.X) + offset;
        const int x2 = x1 + bar_width_;
        int y1, y2;
        if (onOthers) {
            y1 = v->ValueToScreen(sy);
            y2 = v->ValueToScreen(sy + p.Y);
        } else {
            y1 = v->ValueToScreen(p.Y);
            y2 = automatic_base_line_
                     ? r.top + static_cast<int>(std::int64_t(r.bottom - r.top) * h->GetPosition() / 100)
                     : v->ValueToScreen(base_line_);
        }
        return plot::NormalisedRect(x1, y1, x2, y2);
    }
    const int y1 = v->ValueToScreen(p.Y) + offset;
    const int y2 = y1 + bar_width_;
    int x1, x2;
    if (onOthers) {
        x1 = h->ValueToScreen(sx);
        x2 = h->ValueToScreen(sx + p.X);
    } else {
        x1 = h->ValueToScreen(p.X);
        x2 = automatic_base_line_ ? r.left + static_cast<int>(std::int64_t(r.right - r.left) * v->GetPosition() / 100)
                                  : h->ValueToScreen(base_line_);
    }
    return plot::NormalisedRect(x1, y1, x2, y2);
}

void CPlotBarSeries::DrawBar(QPainter* painter, const PlotRect& r) const {
    if (shadow_) plot::FillRect(painter, r.Offset(shadow_depth_, shadow_depth_), shadow_colour_);
    plot::FillRect(painter, r, border_colour_);
    const PlotRect inner = r.Deflated(border_width_);
    if (inner.IsEmpty()) return;
    if (gradient_)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(inner), colour_, gradient_colour_, gradient_kind_);
    else
        plot::FillRect(painter, inner, colour_);
}

void CPlotBarSeries::DrawRange(QPainter* painter, unsigned from, unsigned to) {
    const int offset = GetBarOffset();
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setClipRect(plot::ToQRect(plotting_rect_.Deflated(1)), Qt::IntersectClip);
    for (unsigned i = from; i <= to; ++i)
        if (IsOnScale(points_[i].X, points_[i].Y)) DrawBar(painter, GetBarRectangle(i, offset));
    painter->restore();
}

void CPlotBarSeries::DrawAll(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    RefreshStackedCache();
    unsigned first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    const unsigned count = GetPointsCount();
    if (first > 0) --first;
    if (last < count - 1) ++last;
    DrawRange(painter, first, last);
    last_drawn_index_ = last + 1;
}

void CPlotBarSeries::DrawNewPoints(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    const unsigned count = GetPointsCount();
    if (last_drawn_index_ >= count) return;
    RefreshStackedCache();
    DrawRange(painter, last_drawn_index_, count - 1);
    last_drawn_index_ = count;
}

void CPlotBarSeries::DrawLegend(QPainter* painter, const PlotRect& iconRect) {
    if (name_.isEmpty() || !plot::CanPaint(painter)) return;
    plot::FillRect(painter, iconRect, border_colour_);
    const PlotRect inner = iconRect.Deflated(border_width_);
    if (inner.IsEmpty()) return;
    if (gradient_)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(inner), colour_, gradient_colour_, gradient_kind_);
    else
        plot::FillRect(painter, inner, colour_);
}

bool CPlotBarSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    if (!visible_ || !horizontal_axis_ || !vertical_axis_) return false;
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
