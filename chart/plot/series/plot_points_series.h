#pragma once

// CPlotPointsSeries: an XY series drawn as a small ellipse, rectangle or
// triangle (apex up) at each point, in the series colour with a border,
// optionally over a shadow.

#include "chart/plot/series/plot_xy_series.h"

class CPlotPointsSeries : public CPlotXYSeries {
public:
    enum PointType : int { ptEllipse = 0, ptRectangle = 1, ptTriangle = 2 };

    explicit CPlotPointsSeries(PlotHost* parent) : CPlotXYSeries(parent) {}
    ~CPlotPointsSeries() override = default;

    void SetPointSize(int width, int height);
    void SetPointType(int type);
    void SetBorderColor(const QColor& colour);
    int GetPointWidth() const { return point_width_; }
    int GetPointHeight() const { return point_height_; }
    int GetPointType() const { return point_type_; }

    bool IsPointOnSeries(const plot::PlotPoint& screenPoint, unsigned& index) const override;
    void DrawLegend(QPainter* painter, const plot::PlotRect& iconRect) override;
    void DrawNewPoints(QPainter* painter) override;
    void DrawAll(QPainter* painter) override;

private:
    // Points from..to inclusive, clipped to the plotting rectangle.
    void DrawRange(QPainter* painter, unsigned from, unsigned to);
    void DrawShape(QPainter* painter, const plot::PlotRect& r, int offset) const;

    int point_width_ = 5;
    int point_height_ = 5;
    int point_type_ = ptEllipse;
    QColor border_colour_{0, 0, 0};
};
