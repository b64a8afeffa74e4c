#include "chart/plot/series/plot_gantt_series.h"

#include "chart/plot/decor/plot_font.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/geometry/series_shapes.h"

#include <QPainter>

using plot::PlotPoint;
using plot::PlotRect;

CPlotGanttSeries::CPlotGanttSeries(PlotHost* parent) : CPlotSeriesBase<SPlotGanttPoint>(parent) {
    shadow_ = true;
    SetSeriesOrdering(poYOrdering);
}

void CPlotGanttSeries::AddPoint(double startTime, double endTime, double yValue) {
    AddPoint(SPlotGanttPoint(startTime, endTime, yValue));
}

void CPlotGanttSeries::SetBarWidth(int width) {
    bar_width_ = width;
    RefreshParent();
}

void CPlotGanttSeries::SetBorderThickness(int thickness) {
    border_thickness_ = thickness;
    RefreshParent();
}

void CPlotGanttSeries::SetBorderColor(const QColor& colour) {
    border_colour_ = colour;
    RefreshParent();
}

void CPlotGanttSeries::ShowGradient(bool show) {
    gradient_ = show;
    RefreshParent();
}

void CPlotGanttSeries::SetGradient(const QColor& colour, int kind) {
    gradient_colour_ = colour;
    gradient_kind_ = kind;
    RefreshParent();
}

PlotRect CPlotGanttSeries::GetBarRect(unsigned index) const {
    const SPlotGanttPoint& p = points_[index];
    return plot::GanttBarRect(horizontal_axis_->ValueToScreen(p.StartTime), horizontal_axis_->ValueToScreen(p.EndTime),
                              vertical_axis_->ValueToScreen(p.YValue), bar_width_);
}

void CPlotGanttSeries::DrawBar(QPainter* painter, const PlotRect& r) const {
    if (shadow_) plot::FillRect(painter, r.Offset(shadow_depth_, shadow_depth_), shadow_colour_);
    plot::FillRect(painter, r, border_colour_);
    const PlotRect inner = r.Deflated(border_thickness_);
    if (inner.IsEmpty()) return;
    if (gradient_)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(inner), colour_, gradient_colour_, gradient_kind_);
    else
        plot::FillRect(painter, inner, colour_);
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
    painter->setClipRect(plot::ToQRect(plotting_rect_.Deflated(1)), Qt::IntersectClip);
    for (unsigned i = from; i <= to; ++i) {
        const SPlotGanttPoint& p = points_[i];
        if (IsOnScale(p.StartTime, p.YValue) && IsOnScale(p.EndTime, p.YValue)) DrawBar(painter, GetBarRect(i));
    }
    painter->restore();
}

void CPlotGanttSeries::DrawAll(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    unsigned first = 0, last = 0;
    if (!WidenedRange(first, last)) return;
    DrawRange(painter, first, last);
    last_drawn_index_ = last + 1;
}

void CPlotGanttSeries::DrawNewPoints(QPainter* painter) {
    if (!visible_ || !plot::CanPaint(painter) || !horizontal_axis_ || !vertical_axis_) return;
    const unsigned count = GetPointsCount();
    if (last_drawn_index_ >= count) return;
    DrawRange(painter, last_drawn_index_, count - 1);
    last_drawn_index_ = count;
}

void CPlotGanttSeries::DrawLegend(QPainter* painter, const PlotRect& s) {
    if (name_.isEmpty() || !plot::CanPaint(painter)) return;
    plot::FillRect(painter, s, border_colour_);
    const PlotRect inner = s.Deflated(border_thickness_);
    if (inner.IsEmpty()) return;
    if (gradient_)
        CPlotGradient::DrawGradient(painter, plot::ToQRect(inner), colour_, gradient_colour_, gradient_kind_);
    else
        plot::FillRect(painter, inner, colour_);
}

bool CPlotGanttSeries::IsPointOnSeries(const PlotPoint& screenPoint, unsigned& index) const {
    index = unsigned(-1);
    unsigned first = 0, last = 0;
    if (!visible_ || !horizontal_axis_ || !vertical_axis_ || !WidenedRange(first, last)) return false;
    for (unsigned i = first; i <= last; ++i) {
        if (GetBarRect(i).Contains(screenPoint)) {
            index = i;
            return true;
        }
    }
    return false;
}
