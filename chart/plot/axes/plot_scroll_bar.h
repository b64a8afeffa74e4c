#pragma once

// CPlotScrollBar: the scroll bar of an axis, a child of the chart over the
// edge of the plotting rectangle. It steps the axis through the range of its
// series in tenths of the shown width; it is shown only once enabled, and
// with auto-hide on only while the mouse is over it.
//
// Positions follow the bar's own range [lo, hi] with a page of 10, so the
// highest position the thumb reaches is hi - 9.

#include "chart/plot/geometry/plot_types.h"

#include <QScrollBar>

class ScrollBarAxis;

// Scroll codes of OnHScroll and OnVScroll.
enum PlotScrollCode : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

class CPlotScrollBar : public QScrollBar {
public:
    explicit CPlotScrollBar(ScrollBarAxis* axis);

    // Creates the (hidden) bar over the plotting rectangle, as a child of the
    // axis's chart, along the axis's side.
    void CreateScrollBar(const plot::PlotRect& plottingRect);
    // Range and position from the axis's scroll steps.
    void Refresh();
    void OnHScroll(int code, int position);
    void OnVScroll(int code, int position) { OnHScroll(code, position); }
    void OnMouseEnter();
    void OnMouseLeave();

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    void SetAutoHide(bool autoHide) { auto_hide_ = autoHide; }
    bool GetAutoHide() const { return auto_hide_; }
    bool IsScrollInverted() const;

    // The bar's own range and position (lo, hi as set by Refresh).
    int GetScrollPos() const { return value(); }
    int GetRangeMin() const { return lo_; }
    int GetRangeMax() const { return hi_; }
    // Thickness across the bar, in pixels.
    int Thickness() const;

private:
    void SetScrollInfo(int lo, int hi, int position);
    void OnAction(int action);

    ScrollBarAxis* axis_;
    bool enabled_ = false;
    bool auto_hide_ = true;
    int lo_ = 1;
    int hi_ = 1;
    bool in_action_ = false;
};
