#pragma once

// PlotHost: what the chart's parts (axes and their grid, label and scroll
// bar, series, cursors, legend and title) ask of the chart that holds them.
// CPlotCtrl is the host of a shown chart; a part works without a host too,
// and then only keeps its own state.
//
// Threads: user-interface thread only, like the chart.

#include "chart/plot/geometry/plot_types.h"

#include <vector>

class CPlotScrollBar;
class CPlotSeries;
class QImage;
class QWidget;

class PlotHost {
public:
    virtual ~PlotHost() = default;

    // ---- redrawing ---------------------------------------------------------------
    // Redraws the picture (held back while an EnableRefresh(false) bracket
    // is open).
    virtual void RefreshCtrl() = 0;
    // Brackets several changes into one redraw.
    virtual void EnableRefresh(bool enable) = 0;
    // Whether an EnableRefresh(false) bracket holds redraws back.
    virtual bool IsRefreshDeferred() const = 0;
    // Every axis recomputes a range that follows its shown points.
    virtual void RefreshScreenAutoAxes() = 0;
    // Shows the picture again at the next paint, without redrawing it.
    virtual void Invalidate() = 0;

    // ---- the picture -----------------------------------------------------------------
    virtual plot::PlotRect GetPlottingRect() const = 0;
    // The off-screen picture (null before the first drawing).
    virtual QImage* GetMemoryDC() = 0;
    // The window that the parts' own windows (the scroll bars) are children of.
    virtual QWidget* GetWindow() = 0;

    // ---- the chart's series ---------------------------------------------------------
    virtual void GoToFirstSeries() = 0;
    virtual CPlotSeries* GetNextSeries() = 0;
    // In ascending id order, without touching the enumeration above.
    virtual std::vector<CPlotSeries*> GetAllSeries() const = 0;

    // ---- scroll bars -----------------------------------------------------------------
    // A scroll bar's step, passed on by the chart as for every bar of its own.
    virtual void OnHScroll(int code, int position, CPlotScrollBar* bar) = 0;
};
