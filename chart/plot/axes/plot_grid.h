#pragma once

// CPlotGrid: one line across the plotting rectangle at each tick of its axis.
// CPlotAxisLabel: the title text beside an axis.

#include "chart/plot/decor/plot_font.h"
#include "chart/plot/geometry/plot_types.h"

#include <QColor>
#include <QString>
#include <vector>

class PlotHost;
class QPainter;

class CPlotGrid {
public:
    CPlotGrid() = default;
    virtual ~CPlotGrid() = default;

    void SetColor(const QColor& colour);
    QColor GetColor() const { return colour_; }
    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }

    void AddTick(int position) { tick_positions_.push_back(position); }
    void ClearTicks() { tick_positions_.clear(); }
    const std::vector<int>& GetTicks() const { return tick_positions_; }

    // Vertical lines at the ticks of a horizontal axis, horizontal lines at
    // those of a vertical axis, clipped to the parent's plotting rectangle.
    void Draw(QPainter* painter);

    void SetParent(PlotHost* parent) { host_ = parent; }
    void SetHorizontal(bool horizontal) { horizontal_ = horizontal; }
    bool IsHorizontal() const { return horizontal_; }

private:
    QColor colour_{128, 128, 128};
    PlotHost* host_ = nullptr;
    bool visible_ = true;
    std::vector<int> tick_positions_;
    bool horizontal_ = true;
};

class CPlotAxisLabel {
public:
    CPlotAxisLabel();
    virtual ~CPlotAxisLabel() = default;

    void SetText(const QString& text);
    QString GetText() const { return text_; }
    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }
    void SetColor(const QColor& colour);
    void SetFont(int pointSize, const QString& faceName);
    void SetFont(const CPlotFont& font);
    // A vertical axis's label is written upwards.
    void SetHorizontal(bool horizontal);

    // 34 x 20 on a horizontal axis, 20 x 34 on a vertical one, whatever the
    // text; nothing for an invisible label or an empty text.
    plot::PlotSize GetSize(QPainter* painter);
    void SetPosition(int x, int y, QPainter* painter);
    plot::PlotRect GetTextRect() const { return text_rect_; }
    void Draw(QPainter* painter);

    void SetParent(PlotHost* parent) { host_ = parent; }

private:
    void Refresh();

    PlotHost* host_ = nullptr;
    bool visible_ = true;
    plot::PlotRect text_rect_;
    QColor colour_{0, 0, 0};
    bool horizontal_ = true;
    CPlotFont font_;
    QString text_;
};
