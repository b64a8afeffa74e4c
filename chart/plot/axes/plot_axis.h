#pragma once

// CPlotAxis: the common part of the chart's axes. It holds the shown range
// (fixed, automatic from its series, zoomed or panned), converts between
// values and screen coordinates, lays out its band beside the plotting
// rectangle, draws line, ticks, tick labels and axis label, records the tick
// positions for its grid, and moves its range for zoom, pan and scroll steps.
// The axis kinds supply the tick sequence and the labels.
//
// Threads: user-interface thread only, like the chart.

#include "chart/plot/axes/plot_axis_series.h"
#include "chart/plot/axes/plot_scroll_bar_axis.h"
#include "chart/plot/geometry/axis_mapping.h"
#include "chart/plot/geometry/plot_types.h"

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

class CPlotAxisLabel;
class CPlotGrid;
class CPlotScrollBar;
class PlotHost;
class QPainter;

// How an axis finds its range: 0 only SetMinMax, 1 all points of its series,
// 2 the points of its series inside the shown range of their other axis.
enum AxisAutoMode : int { NotAutomatic = 0, FullAutomatic = 1, ScreenAutomatic = 2 };

class CPlotAxis : public ScrollBarAxis {
public:
    CPlotAxis();
    virtual ~CPlotAxis();
    CPlotAxis(const CPlotAxis&) = delete;
    CPlotAxis& operator=(const CPlotAxis&) = delete;

    // ---- the operations an axis kind supplies or replaces -----------------------
    virtual void SetDiscrete(bool discrete);
    virtual double ScreenToValue(int screen) const;
    virtual double GetFirstTickValue() const = 0;
    virtual bool GetNextTickValue(double current, double& next) const = 0;
    virtual int GetTickPos(double value) const = 0;
    virtual int ValueToScreenDiscrete(double value) const = 0;
    virtual int ValueToScreenStandard(double value) const;
    virtual QString GetTickLabel(double value) const = 0;
    virtual void RefreshTickIncrement() = 0;
    virtual void RefreshFirstTick() = 0;
    void GetScrollbarSteps(int& steps, int& current) const override;
    void SetAxisToScrollStep(int previous, int next, bool scrollInverted) override;
    virtual void PanAxis(int screenStart, int screenEnd);
    virtual void SetZoomMinMax(double min, double max);

    // ---- range --------------------------------------------------------------
    // Shown range and un-zoom range; limits that are not finite are refused.
    void SetMinMax(double min, double max);
    void GetMinMax(double& min, double& max) const {
        min = min_;
        max = max_;
    }
    void SetAutomatic(bool automatic);
    bool IsAutomatic() const { return auto_mode_ != NotAutomatic; }
    void SetAutomaticMode(AxisAutoMode mode);
    AxisAutoMode GetAutomaticMode() const { return auto_mode_; }
    void UndoZoom();
    void SetPanZoomEnabled(bool enabled) { pan_zoom_enabled_ = enabled; }
    bool GetPanZoomEnabled() const { return pan_zoom_enabled_; }
    void SetZoomLimit(double limit) { zoom_limit_ = limit; }
    double GetZoomLimit() const { return zoom_limit_; }

    // ---- appearance ---------------------------------------------------------
    void SetInverted(bool inverted);
    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }
    void SetAxisColor(const QColor& colour);
    void SetTextColor(const QColor& colour);
    QColor GetTextColor() const { return text_color_; }
    void SetFont(int pointSize, const QString& faceName);
    void SetMarginSize(bool automatic, int size);
    int GetMarginSize() const { return margin_size_; }
    void EnableScrollBar(bool enabled);
    void SetAutoHideScrollBar(bool autoHide);
    bool GetAutoHideScrollBar() const;
    CPlotGrid* GetGrid() const { return grid_.get(); }
    CPlotAxisLabel* GetLabel() const { return label_.get(); }
    CPlotScrollBar* GetScrollBar() const { return scroll_bar_; }
    bool IsInverted() const override { return inverted_; }
    bool IsHorizontal() const override { return horizontal_; }
    bool IsSecondary() const override { return secondary_; }
    bool IsDiscrete() const { return discrete_; }
    // Where the axis lies across the plotting area, in percent: 100 bottom
    // and right, 0 top and left.
    int GetPosition() const;

    // ---- used by the chart ----------------------------------------------------
    void SetParent(PlotHost* parent);
    PlotHost* GetParent() const override { return host_; }
    void SetHorizontal(bool horizontal);
    void SetSecondary(bool secondary) { secondary_ = secondary; }
    void CreateScrollBar();
    void PlaceScrollBar();
    void RefreshScrollBar();
    void SetAxisSize(const plot::PlotRect& chart, const plot::PlotRect& plotting);
    void RecalcTicks();
    int ClipMargin(const plot::PlotRect& chart, plot::PlotRect& plotting, QPainter* painter);
    void Draw(QPainter* painter);
    bool IsPointInside(plot::PlotPoint point) const { return axis_rect_.Contains(point); }
    void RegisterSeries(AxisSeries* series);
    void UnregisterSeries(AxisSeries* series);
    void RefreshAutoAxis();
    void RefreshScreenAutoAxis();

    // ---- used by series and cursors --------------------------------------------
    int ValueToScreen(double value) const;
    int GetAxisLength() const { return Mapping().Length(); }
    plot::PlotRect GetAxisRect() const { return axis_rect_; }
    int GetStartPos() const { return start_pos_; }
    int GetEndPos() const { return end_pos_; }
    // The range of all points (or of the shown points) of the axis's series.
    virtual void GetSeriesMinMax(double& min, double& max) const;
    virtual void GetSeriesScreenMinMax(double& min, double& max) const;
    // Whether only values above 0 have a place on the axis (the series
    // leave the other points out of their drawing).
    virtual bool IsPositiveOnly() const { return false; }
    // The size that tick labels take (30 x 16 when any lies on the axis).
    plot::PlotSize GetLargestTick(QPainter* painter);
    bool IsLabelOnAxis(double value) const;

protected:
    plot::AxisMapping Mapping() const { return {min_, max_, start_pos_, end_pos_, horizontal_, inverted_}; }
    void RefreshParent();
    // Calls f(value) for each tick value in drawing order: from the first
    // tick while the kind gives a next one, at most as many as the axis
    // length allows; only min while min equals max.
    template <typename F>
    void ForEachTick(F f) const;
    void DrawTick(QPainter* painter, double value, int tickHeight);
    void DrawLabel(QPainter* painter, int tickHeight);

    PlotHost* host_ = nullptr;
    bool horizontal_ = true;
    bool inverted_ = false;
    AxisAutoMode auto_mode_ = NotAutomatic;
    bool visible_ = true;
    bool secondary_ = false;
    double max_ = 0;
    double min_ = 0;
    double unzoom_min_ = 0;
    double unzoom_max_ = 0;
    bool auto_ticks_ = true;
    bool discrete_ = false;
    int start_pos_ = 0;
    int end_pos_ = 0;
    plot::PlotRect axis_rect_;
    int font_size_ = 80;
    QString font_face_ = QStringLiteral("Microsoft Sans Serif");
    QColor text_color_{0, 0, 0};
    QColor axis_color_{0, 0, 0};
    std::unique_ptr<CPlotGrid> grid_;
    std::unique_ptr<CPlotAxisLabel> label_;
    std::vector<AxisSeries*> related_series_;
    bool auto_margin_ = true;
    int margin_size_ = 0;
    bool pan_zoom_enabled_ = true;
    double zoom_limit_ = 0.001;
    CPlotScrollBar* scroll_bar_ = nullptr;  // a child of the chart; deleted with the axis
};
