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
    bool IsHorizontal() const { return m_Horizontal; }
    void SetBorderColor(const QColor& colour);
    void SetBorderWidth(int width);
    void SetBarWidth(int width);
    void SetGroupId(int groupId);
    void SetStacked(bool stacked);
    void ShowGradient(bool show);
    // The second colour of the gradient and its kind (0 horizontal, 1
    // vertical, 2 horizontal double, 3 vertical double).
    void SetGradient(const QColor& colour, int kind);
    bool IsStacked() const { return m_Stacked; }
    int GetBarWidth() const { return m_BarWidth; }
    int GetGroupId() const { return m_GroupId; }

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

    bool m_Horizontal = false;
    double m_BaseLine = 0.0;
    bool m_AutomaticBaseLine = true;
    int m_GroupId = 0;
    int m_BarWidth = 20;
    int m_BorderWidth = 1;
    QColor m_BorderColour{0, 0, 0};
    bool m_Gradient = true;
    QColor m_GradientColour{255, 255, 255};
    int m_GradientKind = 2;
    bool m_Stacked = false;
    mutable std::vector<const CPlotBarSeries*> m_StackedList;
};
