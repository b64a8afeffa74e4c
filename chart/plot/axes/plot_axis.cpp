#include "chart/plot/axes/plot_axis.h"

#include "chart/plot/axes/plot_grid.h"
#include "chart/plot/axes/plot_scroll_bar.h"
#include "chart/plot/plot_host.h"

#include <algorithm>
#include <cmath>
#include <limits>

using plot::PlotRect;

namespace {

// Scroll steps stay in a range that an int and the bar can hold.
constexpr double kMaxScrollSteps = 1 << 24;

}  // namespace

CPlotAxis::CPlotAxis() : grid_(std::make_unique<CPlotGrid>()), label_(std::make_unique<CPlotAxisLabel>()) {}

CPlotAxis::~CPlotAxis() { delete scroll_bar_; }

void CPlotAxis::RefreshParent() {
    if (host_) host_->RefreshCtrl();
}

// ---- mapping --------------------------------------------------------------------

void CPlotAxis::SetDiscrete(bool discrete) {
    discrete_ = discrete;
    RefreshParent();
}

double CPlotAxis::ScreenToValue(int screen) const { return Mapping().ScreenToValue(screen); }

int CPlotAxis::ValueToScreenStandard(double value) const { return Mapping().ValueToScreen(value); }

int CPlotAxis::ValueToScreen(double value) const {
    if (min_ == max_) return Mapping().Middle();
    return discrete_ ? ValueToScreenDiscrete(value) : ValueToScreenStandard(value);
}

int CPlotAxis::GetPosition() const {
    if (horizontal_) return secondary_ ? 0 : 100;
    return secondary_ ? 100 : 0;
}

// ---- range ----------------------------------------------------------------------

void CPlotAxis::SetMinMax(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    min_ = unzoom_min_ = min;
    max_ = unzoom_max_ = max;
    RefreshScrollBar();
    RefreshParent();
}

void CPlotAxis::SetAutomatic(bool automatic) {
    if (automatic) {
        auto_mode_ = FullAutomatic;
        min_ = max_ = 0;
    } else {
        auto_mode_ = NotAutomatic;
    }
    RefreshAutoAxis();
}

void CPlotAxis::SetAutomaticMode(AxisAutoMode mode) {
    auto_mode_ = mode;
    if (mode != NotAutomatic) min_ = max_ = 0;
    RefreshAutoAxis();
}

void CPlotAxis::UndoZoom() { SetMinMax(unzoom_min_, unzoom_max_); }

void CPlotAxis::SetZoomMinMax(double min, double max) {
    if (!pan_zoom_enabled_ || min_ == max_) return;
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    min_ = min;
    max_ = max - min < zoom_limit_ ? min + zoom_limit_ : max;
    RefreshScrollBar();
}

void CPlotAxis::PanAxis(int screenStart, int screenEnd) {
    const double delta = ScreenToValue(screenStart) - ScreenToValue(screenEnd);
    SetZoomMinMax(min_ + delta, max_ + delta);
}

void CPlotAxis::GetScrollbarSteps(int& steps, int& current) const {
    double s0 = 0, s1 = 0;
    GetSeriesMinMax(s0, s1);
    if (max_ - min_ == 0 || s1 - s0 == 0) {
        steps = 1;
        current = 1;
        return;
    }
    const double step = (max_ - min_) / 10;
    const double n = std::ceil((s1 - s0) / step);
    const double c = n * (min_ - s0) / (s1 - s0);
    // Computed in double and bounded before they become ints.
    steps = std::isfinite(n) ? static_cast<int>(std::clamp(n, 1.0, kMaxScrollSteps)) : 1;
    current = std::isfinite(c) ? static_cast<int>(std::clamp(c, -kMaxScrollSteps, kMaxScrollSteps)) : 0;
}

void CPlotAxis::SetAxisToScrollStep(int previous, int next, bool scrollInverted) {
    const double delta = (double(next) - previous) * (max_ - min_) / 10;
    if (scrollInverted)
        SetZoomMinMax(min_ - delta, max_ - delta);
    else
        SetZoomMinMax(min_ + delta, max_ + delta);
    if (host_) host_->RefreshScreenAutoAxes();
}

void CPlotAxis::GetSeriesMinMax(double& min, double& max) const {
    min = max = 0;
    if (related_series_.empty()) return;
    auto range = [this](AxisSeries* s, double& lo, double& hi) {
        return horizontal_ ? s->GetSeriesXMinMax(lo, hi) : s->GetSeriesYMinMax(lo, hi);
    };
    range(related_series_.front(), min, max);
    for (AxisSeries* s : related_series_) {
        double lo = 0, hi = 0;
        if (!range(s, lo, hi)) continue;
        min = std::min(min, lo);
        max = std::max(max, hi);
    }
}

void CPlotAxis::GetSeriesScreenMinMax(double& min, double& max) const {
    min = max = 0;
    if (related_series_.empty()) return;
    auto range = [this](AxisSeries* s, double& lo, double& hi) {
        return horizontal_ ? s->GetVisibleXMinMax(lo, hi) : s->GetVisibleYMinMax(lo, hi);
    };
    range(related_series_.front(), min, max);
    for (AxisSeries* s : related_series_) {
        double lo = 0, hi = 0;
        if (!range(s, lo, hi)) continue;
        min = std::min(min, lo);
        max = std::max(max, hi);
    }
}

void CPlotAxis::RefreshAutoAxis() {
    RefreshScrollBar();
    if (auto_mode_ == NotAutomatic) return;
    double min = 0, max = 0;
    if (auto_mode_ == FullAutomatic)
        GetSeriesMinMax(min, max);
    else
        GetSeriesScreenMinMax(min, max);
    if (max != max_ || min != min_) SetMinMax(min, max);
}

void CPlotAxis::RefreshScreenAutoAxis() {
    RefreshScrollBar();
    if (auto_mode_ == ScreenAutomatic) RefreshAutoAxis();
}

void CPlotAxis::RegisterSeries(AxisSeries* series) {
    if (std::find(related_series_.begin(), related_series_.end(), series) == related_series_.end())
        related_series_.push_back(series);
}

void CPlotAxis::UnregisterSeries(AxisSeries* series) {
    const auto it = std::find(related_series_.begin(), related_series_.end(), series);
    if (it != related_series_.end()) related_series_.erase(it);
}

// ---- appearance -------------------------------------------------------------------

void CPlotAxis::SetInverted(bool inverted) {
    inverted_ = inverted;
    RefreshScrollBar();
    RefreshParent();
}

void CPlotAxis::SetVisible(bool visible) {
    visible_ = visible;
    RefreshParent();
}

void CPlotAxis::SetAxisColor(const QColor& colour) {
    axis_color_ = colour;
    RefreshParent();
}

void CPlotAxis::SetTextColor(const QColor& colour) {
    text_color_ = colour;
    RefreshParent();
}

void CPlotAxis::SetFont(int pointSize, const QString& faceName) {
    font_size_ = pointSize;
    font_face_ = faceName;
    RefreshParent();
}

void CPlotAxis::SetMarginSize(bool automatic, int size) {
    auto_margin_ = automatic;
    margin_size_ = size;
    RefreshParent();
}

void CPlotAxis::EnableScrollBar(bool enabled) {
    if (!scroll_bar_) return;
    scroll_bar_->SetEnabled(enabled);
    scroll_bar_->setVisible(enabled);
}

void CPlotAxis::SetAutoHideScrollBar(bool autoHide) {
    if (scroll_bar_) scroll_bar_->SetAutoHide(autoHide);
}

bool CPlotAxis::GetAutoHideScrollBar() const { return scroll_bar_ ? scroll_bar_->GetAutoHide() : false; }

// ---- used by the chart --------------------------------------------------------------

void CPlotAxis::SetParent(PlotHost* parent) {
    host_ = parent;
    grid_->SetParent(parent);
    label_->SetParent(parent);
}

void CPlotAxis::SetHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    grid_->SetHorizontal(horizontal);
    label_->SetHorizontal(horizontal);
}

void CPlotAxis::CreateScrollBar() {
    if (!host_) return;
    delete scroll_bar_;
    scroll_bar_ = new CPlotScrollBar(this);
    scroll_bar_->CreateScrollBar(host_->GetPlottingRect());
}

void CPlotAxis::RefreshScrollBar() {
    if (scroll_bar_) scroll_bar_->Refresh();
}

void CPlotAxis::PlaceScrollBar() {
    if (!scroll_bar_ || !host_) return;
    PlotRect q = host_->GetPlottingRect();
    q.left += 1;
    q.top += 1;
    const int height = scroll_bar_->height();
    const int width = scroll_bar_->width();
    if (horizontal_) {
        if (secondary_)
            q.bottom = q.top + height;
        else
            q.top = q.bottom - height;
    } else {
        if (secondary_)
            q.left = q.right - width;
        else
            q.right = q.left + width;
    }
    scroll_bar_->setGeometry(q.left, q.top, std::max(0, q.Width()), std::max(0, q.Height()));
    scroll_bar_->update();
}

void CPlotAxis::SetAxisSize(const PlotRect& chart, const PlotRect& plotting) {
    if (horizontal_) {
        start_pos_ = plotting.left;
        end_pos_ = plotting.right;
    } else {
        start_pos_ = plotting.bottom;
        end_pos_ = plotting.top;
    }
    axis_rect_ = chart;
    if (horizontal_) {
        if (secondary_)
            axis_rect_.bottom = plotting.top;
        else
            axis_rect_.top = plotting.bottom;
    } else {
        if (secondary_)
            axis_rect_.left = plotting.right;
        else
            axis_rect_.right = plotting.left;
    }
}

void CPlotAxis::RecalcTicks() {
    if (auto_ticks_) RefreshTickIncrement();
    RefreshFirstTick();
}
