#pragma once

// CPlotSeries: one data set that the chart draws against one horizontal and
// one vertical axis: identity, name, colours, shadow, visibility, mouse
// notification flags and value/screen conversion through its two axes. The
// points and their drawing belong to CPlotSeriesBase<T> and the concrete
// series.
//
// Threads: user-interface thread only, like the chart.

#include "chart/plot/axes/plot_axis_series.h"
#include "chart/plot/geometry/plot_types.h"

#include <QColor>
#include <QString>
#include <atomic>

class CPlotAxis;
class PlotHost;
class QPainter;

class CPlotSeries : public AxisSeries {
public:
    explicit CPlotSeries(PlotHost* parent);
    CPlotSeries(const CPlotSeries&) = delete;
    CPlotSeries& operator=(const CPlotSeries&) = delete;

    virtual unsigned GetPointsCount() const = 0;
    virtual plot::PlotPoint GetPointScreenCoord(unsigned index) const = 0;
    bool GetSeriesYMinMax(double& min, double& max) const override = 0;
    bool GetSeriesXMinMax(double& min, double& max) const override = 0;
    virtual bool GetVisibleXMinMax(double& min, double& max, unsigned& minIndex, unsigned& maxIndex) const = 0;
    bool GetVisibleXMinMax(double& min, double& max) const override = 0;
    virtual bool GetVisibleYMinMax(double& min, double& max, unsigned& minIndex, unsigned& maxIndex) const = 0;
    bool GetVisibleYMinMax(double& min, double& max) const override = 0;
    virtual ~CPlotSeries();
    // Whether the screen point lies on the series; index gets the point near
    // it or -1 (all bits set).
    virtual bool IsPointOnSeries(const plot::PlotPoint& screenPoint, unsigned& index) const = 0;
    // The index range that the current axis range shows.
    virtual bool GetVisiblePoints(unsigned& first, unsigned& last) const = 0;
    virtual void DrawLegend(QPainter* painter, const plot::PlotRect& iconRect) = 0;
    // Draws what was added since the last drawing.
    virtual void DrawNewPoints(QPainter* painter) = 0;
    virtual void DrawAll(QPainter* painter) = 0;
    virtual void DrawLabels(QPainter* painter) = 0;
    // A ChartMouseEvent code at a client point; true when it was handled.
    virtual bool OnMouseEvent(int event, const plot::PlotPoint& screenPoint) = 0;
    // The smallest and largest X (or Y) value above 0 of all points (or of
    // the shown points); false when the series is hidden or has none. The
    // logarithmic axis takes its automatic range from it.
    bool GetPositiveMinMax(bool xValues, bool visibleOnly, double& min, double& max) const override = 0;

    void SetName(const QString& name);
    QString GetName() const { return name_; }
    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }
    void SetColor(const QColor& colour);
    QColor GetColor() const { return colour_; }
    void SetShadowColor(const QColor& colour);
    void EnableShadow(bool shadow);
    void SetShadowDepth(int depth);
    void EnableMouseNotifications(bool click, bool move) {
        notify_mouse_click_ = click;
        notify_mouse_move_ = move;
    }
    bool NotifyMouseClickEnabled() const { return notify_mouse_click_; }
    bool NotifyMouseMoveEnabled() const { return notify_mouse_move_; }

    void ValueToScreen(double x, double y, plot::PlotPoint& out) const;
    // Whether a point of these values has a place on both axes (a
    // logarithmic axis has none for values of 0 or below).
    bool IsOnScale(double x, double y) const;
    double XScreenToValue(int screen) const;
    double YScreenToValue(int screen) const;
    // Recomputes the automatic range of both axes (one redraw at most);
    // force redraws in any case.
    void RefreshAutoAxes(bool force);
    void SetPlottingRect(const plot::PlotRect& rect) { plotting_rect_ = rect; }
    plot::PlotRect GetPlottingRect() const { return plotting_rect_; }
    unsigned GetSeriesId() const { return series_id_; }

    // The chart sets both axes when it adds the series.
    void SetHorizontalAxis(CPlotAxis* axis) { horizontal_axis_ = axis; }
    void SetVerticalAxis(CPlotAxis* axis) { vertical_axis_ = axis; }
    CPlotAxis* GetHorizontalAxis() const { return horizontal_axis_; }
    CPlotAxis* GetVerticalAxis() const { return vertical_axis_; }
    PlotHost* GetParent() const { return host_; }

protected:
    void RefreshParent();
    // Draws the new points into the chart's picture and invalidates the
    // chart. While the chart holds refreshes back nothing is drawn here: the
    // full refresh that follows draws them.
    void DrawNewPointsIntoChart();

    PlotHost* host_;
    CPlotAxis* vertical_axis_ = nullptr;
    CPlotAxis* horizontal_axis_ = nullptr;
    QString name_;
    bool visible_ = true;
    bool shadow_ = false;
    QColor colour_{0, 0, 0};
    QColor shadow_colour_{150, 150, 150};
    int shadow_depth_ = 2;
    plot::PlotRect plotting_rect_;
    unsigned series_id_;
    bool notify_mouse_click_ = true;
    bool notify_mouse_move_ = false;

private:
    // Ids of every series of the process, never reused.
    static std::atomic<unsigned> next_series_id_;
};
