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
        min = m_Min;
        max = m_Max;
    }
    void SetAutomatic(bool automatic);
    bool IsAutomatic() const { return m_AutoMode != NotAutomatic; }
    void SetAutomaticMode(AxisAutoMode mode);
    AxisAutoMode GetAutomaticMode() const { return m_AutoMode; }
    void UndoZoom();
    void SetPanZoomEnabled(bool enabled) { m_PanZoomEnabled = enabled; }
    bool GetPanZoomEnabled() const { return m_PanZoomEnabled; }
    void SetZoomLimit(double limit) { m_ZoomLimit = limit; }
    double GetZoomLimit() const { return m_ZoomLimit; }

    // ---- appearance ---------------------------------------------------------
    void SetInverted(bool inverted);
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    void SetAxisColor(const QColor& colour);
    void SetTextColor(const QColor& colour);
    QColor GetTextColor() const { return m_TextColor; }
    void SetFont(int pointSize, const QString& faceName);
    void SetMarginSize(bool automatic, int size);
    int GetMarginSize() const { return m_MarginSize; }
    void EnableScrollBar(bool enabled);
    void SetAutoHideScrollBar(bool autoHide);
    bool GetAutoHideScrollBar() const;
    CPlotGrid* GetGrid() const { return m_pGrid.get(); }
    CPlotAxisLabel* GetLabel() const { return m_pLabel.get(); }
    CPlotScrollBar* GetScrollBar() const { return m_pScrollBar; }
    bool IsInverted() const override { return m_Inverted; }
    bool IsHorizontal() const override { return m_Horizontal; }
    bool IsSecondary() const override { return m_Secondary; }
    bool IsDiscrete() const { return m_Discrete; }
    // Where the axis lies across the plotting area, in percent: 100 bottom
    // and right, 0 top and left.
    int GetPosition() const;

    // ---- used by the chart ----------------------------------------------------
    void SetParent(PlotHost* parent);
    PlotHost* GetParent() const override { return m_pParent; }
    void SetHorizontal(bool horizontal);
    void SetSecondary(bool secondary) { m_Secondary = secondary; }
    void CreateScrollBar();
    void PlaceScrollBar();
    void RefreshScrollBar();
    void SetAxisSize(const plot::PlotRect& chart, const plot::PlotRect& plotting);
    void RecalcTicks();
    int ClipMargin(const plot::PlotRect& chart, plot::PlotRect& plotting, QPainter* painter);
    void Draw(QPainter* painter);
    bool IsPointInside(plot::PlotPoint point) const { return m_AxisRect.Contains(point); }
    void RegisterSeries(AxisSeries* series);
    void UnregisterSeries(AxisSeries* series);
    void RefreshAutoAxis();
    void RefreshScreenAutoAxis();

    // ---- used by series and cursors --------------------------------------------
    int ValueToScreen(double value) const;
    int GetAxisLength() const { return Mapping().Length(); }
    plot::PlotRect GetAxisRect() const { return m_AxisRect; }
    int GetStartPos() const { return m_StartPos; }
    int GetEndPos() const { return m_EndPos; }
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
    plot::AxisMapping Mapping() const { return {m_Min, m_Max, m_StartPos, m_EndPos, m_Horizontal, m_Inverted}; }
    void RefreshParent();
    // Calls f(value) for each tick value in drawing order: from the first
    // tick while the kind gives a next one, at most as many as the axis
    // length allows; only min while min equals max.
    template <typename F>
    void ForEachTick(F f) const;
    void DrawTick(QPainter* painter, double value, int tickHeight);
    void DrawLabel(QPainter* painter, int tickHeight);

    PlotHost* m_pParent = nullptr;
    bool m_Horizontal = true;
    bool m_Inverted = false;
    AxisAutoMode m_AutoMode = NotAutomatic;
    bool m_Visible = true;
    bool m_Secondary = false;
    double m_Max = 0;
    double m_Min = 0;
    double m_UnzoomMin = 0;
    double m_UnzoomMax = 0;
    bool m_AutoTicks = true;
    bool m_Discrete = false;
    int m_StartPos = 0;
    int m_EndPos = 0;
    plot::PlotRect m_AxisRect;
    int m_FontSize = 80;
    QString m_FontFace = QStringLiteral("Microsoft Sans Serif");
    QColor m_TextColor{0, 0, 0};
    QColor m_AxisColor{0, 0, 0};
    std::unique_ptr<CPlotGrid> m_pGrid;
    std::unique_ptr<CPlotAxisLabel> m_pLabel;
    std::vector<AxisSeries*> m_RelatedSeries;
    bool m_AutoMargin = true;
    int m_MarginSize = 0;
    bool m_PanZoomEnabled = true;
    double m_ZoomLimit = 0.001;
    CPlotScrollBar* m_pScrollBar = nullptr;  // a child of the chart; deleted with the axis
};
