#pragma once

// CPlotBarSeries: an XY series drawn as one bar per point, from the point
// to the other axis (or to a base line value). The bar series of one chart
// that share a group id stand side by side around each point's position;
// stacked ones share the first slot and pile their values on each other.
// Each bar has a border and a gradient (or plain) filling.

#include "chart/plot/series/plot_xy_series.h"

#include <vector>

class CPlotBarSeries : public CPlotXYSeries {
public:
    explicit CPlotBarSeries(PlotHost* parent);
    ~CPlotBarSeries() override = default;

    // Horizontal bars keep their points ordered by Y, vertical ones by X.
    void SetHorizontal(bool horizontal);
    bool IsHorizontal() const { return horizontal_; }
    void SetBorderColor(const QColor& colour);
    void SetBorderWidth(int width);
    void SetBarWidth(int width);
    void SetGroupId(int groupId);
    void SetStacked(bool stacked);
    void ShowGradient(bool show);
    // The second colour of the gradient and its kind (0 horizontal, 1
    // vertical, 2 horizontal double, 3 vertical double).
    void SetGradient(const QColor& colour, int kind);
    bool IsStacked() const { return stacked_; }
    int GetBarWidth() const { return bar_width_; }
    int GetGroupId() const { return group_id_; }

    bool IsPointOnSeries(const plot::PlotPoint& screenPoint, unsigned& index) const override;
    void DrawLegend(QPainter* painter, const plot::PlotRect& iconRect) override;
    void DrawNewPoints(QPainter* painter) override;
    void DrawAll(QPainter* painter) override;

    // The offset of this series's bars from their points' positions, and
    // the rectangle of the bar of one point (after RefreshStackedCache).
    int GetBarOffset() const;
    plot::PlotRect GetBarRectangle(unsigned index, int offset) const;
    // Refills the list of the stacked series of this series's group (a
    // cache that drawing and hit tests refill before every use).
    void RefreshStackedCache() const;
    // The gap in pixels between the bars of a group.
    static constexpr int kBarSpacing = 0;

private:
    // The bar series of this series's chart in the order they were made
    // (this one alone when it has no chart).
    std::vector<const CPlotBarSeries*> ChartBars() const;
    void DrawBar(QPainter* painter, const plot::PlotRect& r) const;
    void DrawRange(QPainter* painter, unsigned from, unsigned to);

    bool horizontal_ = false;
    double base_line_ = 0.0;
    bool automatic_base_line_ = true;
    int group_id_ = 0;
    int bar_width_ = 20;
    int border_width_ = 1;
    QColor border_colour_{0, 0, 0};
    bool gradient_ = true;
    QColor gradient_colour_{255, 255, 255};
    int gradient_kind_ = 2;
    bool stacked_ = false;
    mutable std::vector<const CPlotBarSeries*> stacked_list_;
};
