#pragma once

// CPlotSurfaceSeries: an XY series that fills the area between the curve
// through its points and an axis with a solid or hatched brush. A
// horizontal surface fills down (or up) to the horizontal axis and keeps
// its points ordered by X; a vertical one fills to the vertical axis and
// keeps them ordered by Y.

#include "chart/plot/series/plot_xy_series.h"

#include <QBrush>

class CPlotSurfaceSeries : public CPlotXYSeries {
public:
    explicit CPlotSurfaceSeries(PlotHost* parent) : CPlotXYSeries(parent) {}
    ~CPlotSurfaceSeries() override = default;

    // 0 solid; 1 forward diagonal, 2 backward diagonal, 3 cross, 4 diagonal
    // cross, 5 horizontal, 6 vertical hatch; other values horizontal.
    void SetFillStyle(int style);
    int GetFillStyle() const { return fill_style_; }
    // Also re-sorts the points: by X when horizontal, by Y otherwise.
    void SetHorizontal(bool horizontal);
    bool IsHorizontal() const { return horizontal_; }

    bool IsPointOnSeries(const plot::PlotPoint& screenPoint, unsigned& index) const override;
    void DrawLegend(QPainter* painter, const plot::PlotRect& iconRect) override;
    void DrawNewPoints(QPainter* painter) override { DrawAll(painter); }
    void DrawAll(QPainter* painter) override;
    // The ordering follows the horizontal flag only.
    void SetSeriesOrdering(PointOrdering) override {}

private:
    QBrush MakeBrush() const;

    int fill_style_ = 1;
    bool horizontal_ = true;
};
