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
    int GetPointWidth() const { return m_PointWidth; }
    int GetPointHeight() const { return m_PointHeight; }
    int GetPointType() const { return m_PointType; }

    bool IsPointOnSeries(const plot::PlotPoint& screenPoint, unsigned& index) const override;
    void DrawLegend(QPainter* painter, const plot::PlotRect& iconRect) override;
    void DrawNewPoints(QPainter* painter) override;
    void DrawAll(QPainter* painter) override;

private:
    // Points from..to inclusive, clipped to the plotting rectangle.
    void DrawRange(QPainter* painter, unsigned from, unsigned to);
    void DrawShape(QPainter* painter, const plot::PlotRect& r, int offset) const;

    int m_PointWidth = 5;
    int m_PointHeight = 5;
    int m_PointType = ptEllipse;
    QColor m_BorderColour{0, 0, 0};
};
