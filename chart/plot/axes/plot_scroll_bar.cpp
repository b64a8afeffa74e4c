#include "chart/plot/axes/plot_scroll_bar.h"

#include "chart/plot/axes/plot_scroll_bar_axis.h"
#include "chart/plot/plot_host.h"

#include <QStyle>
#include <algorithm>

CPlotScrollBar::CPlotScrollBar(ScrollBarAxis* axis) : axis_(axis) {
    hide();
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
}

int CPlotScrollBar::Thickness() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

void CPlotScrollBar::CreateScrollBar(const plot::PlotRect& plottingRect) {
    PlotHost* host = axis_->GetParent();
    setParent(host ? host->GetWindow() : nullptr);
    setObjectName(QStringLiteral("100"));
    setOrientation(axis_->IsHorizontal() ? Qt::Horizontal : Qt::Vertical);
    hide();
    // Along the edge that the axis lies on, one pixel inside the left and top.
    plot::PlotRect q = plottingRect;
    q.left += 1;
    q.top += 1;
    const int t = Thickness();
    if (axis_->IsHorizontal()) {
        if (axis_->IsSecondary())
            q.bottom = q.top + t;
        else
            q.top = q.bottom - t;
    } else {
        if (axis_->IsSecondary())
            q.left = q.right - t;
        else
            q.right = q.left + t;
    }
    setGeometry(q.left, q.top, std::max(0, q.Width()), std::max(0, q.Height()));
    SetScrollInfo(1, 1, 1);
}

void CPlotScrollBar::SetScrollInfo(int lo, int hi, int position) {
    lo_ = lo;
    hi_ = hi;
    const bool blocked = blockSignals(true);
    setPageStep(10);
    setSingleStep(1);
    // The thumb covers a page: its highest position is hi - page + 1.
    setRange(lo, std::max(lo, hi - 9));
    setValue(position);
    blockSignals(blocked);
}

void CPlotScrollBar::Refresh() {
    int steps = 1, current = 1;
    axis_->GetScrollbarSteps(steps, current);
    const int position = IsScrollInverted() ? steps - current - 9 : current;
    SetScrollInfo(0, steps - 1, position);
}

bool CPlotScrollBar::IsScrollInverted() const {
    const bool inverted = axis_->IsInverted();
    const bool horizontal = axis_->IsHorizontal();
    return (inverted && horizontal) || (!inverted && !horizontal);
}

void CPlotScrollBar::OnHScroll(int code, int position) {
    const int p = value();
    const int lo = lo_, hi = hi_;
    int next = p;
    switch (code) {
        case SB_LINEUP:
            if (p > lo) next = p - 1;
            break;
        case SB_LINEDOWN:
            if (p < hi - 9) next = p + 1;
            break;
        case SB_PAGEUP:
            if (p > lo) next = std::max(p - 10, lo);
            break;
        case SB_PAGEDOWN:
            if (p < hi - 9) next = std::min(p + 10, hi);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            next = position;
            break;
        case SB_TOP:
            next = 0;
            break;
        case SB_BOTTOM:
            next = hi;
            break;
        case SB_ENDSCROLL:
            return;
        default:
            break;
    }
    const bool blocked = blockSignals(true);
    setValue(next);
    if (in_action_) setSliderPosition(value());
    blockSignals(blocked);
    axis_->SetAxisToScrollStep(p, next, IsScrollInverted());
}

void CPlotScrollBar::OnAction(int action) {
    int code = -1;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            break;
        default:
            return;
    }
    // The chart passes the step on, as it does for every bar of its own.
    in_action_ = true;
    if (PlotHost* chart = axis_->GetParent())
        chart->OnHScroll(code, sliderPosition(), this);
    else
        OnHScroll(code, sliderPosition());
    in_action_ = false;
}

void CPlotScrollBar::OnMouseEnter() {
    if (enabled_ && auto_hide_) show();
}

void CPlotScrollBar::OnMouseLeave() {
    if (enabled_ && auto_hide_) hide();
}
