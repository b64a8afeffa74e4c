#pragma once

// CPlotGanttSeries: one horizontal bar per point, from its start to its end
// time at its Y value, with a border and a gradient (or plain) filling over
// a shadow. The points stay ordered by Y.

#include "chart/plot/series/plot_series_base.h"

struct SPlotGanttPoint {
    SPlotGanttPoint() = default;
    SPlotGanttPoint(double start, double end, double y) : StartTime(start), EndTime(end), YValue(y) {}

    double GetX() const { return (StartTime + EndTime) / 2; }
    double GetXMin() const { return StartTime; }
    double GetXMax() const { return EndTime; }
    double GetY() const { return YValue; }
    double GetYMin() const { return YValue; }
    double GetYMax() const { return YValue; }

    double StartTime = 0;
    double EndTime = 0;
    double YValue = 0;
};

class CPlotGanttSeries : public CPlotSeriesBase<SPlotGanttPoint> {
public:
    explicit CPlotGanttSeries(PlotHost* parent);
    ~CPlotGanttSeries() override = default;

    using CPlotSeriesBase<SPlotGanttPoint>::AddPoint;
    void AddPoint(double startTime, double endTime, double yValue);
    // Pixels above and below the Y position.
    void SetBarWidth(int width);
    void SetBorderThickness(int thickness);
    void SetBorderColor(const QColor& colour);
    void ShowGradient(bool show);
    void SetGradient(const QColor& colour, int kind);
    int GetBarWidth() const { return bar_width_; }

    // The bar of one point in screen coordinates.
    plot::PlotRect GetBarRect(unsigned index) const;

    bool IsPointOnSeries(const plot::PlotPoint& screenPoint, unsigned& index) const override;
    void DrawLegend(QPainter* painter, const plot::PlotRect& iconRect) override;
    void DrawNewPoints(QPainter* painter) override;
    void DrawAll(QPainter* painter) override;

private:
    void DrawBar(QPainter* painter, const plot::PlotRect& r) const;
    void DrawRange(QPainter* painter, unsigned from, unsigned to);
    // The points that drawing and hit tests look at: the visible range and
    // one more on each side.
    bool WidenedRange(unsigned& first, unsigned& last) const;

    int bar_width_ = 10;
    int border_thickness_ = 1;
    QColor border_colour_{0, 0, 0};
    bool gradient_ = true;
    QColor gradient_colour_{255, 255, 255};
    int gradient_kind_ = 2;
};
