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
    QColor GetColor() const { return m_Colour; }
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }

    void AddTick(int position) { m_TickPositions.push_back(position); }
    void ClearTicks() { m_TickPositions.clear(); }
    const std::vector<int>& GetTicks() const { return m_TickPositions; }

    // Vertical lines at the ticks of a horizontal axis, horizontal lines at
    // those of a vertical axis, clipped to the parent's plotting rectangle.
    void Draw(QPainter* painter);

    void SetParent(PlotHost* parent) { m_pParent = parent; }
    void SetHorizontal(bool horizontal) { m_Horizontal = horizontal; }
    bool IsHorizontal() const { return m_Horizontal; }

private:
    QColor m_Colour{128, 128, 128};
    PlotHost* m_pParent = nullptr;
    bool m_Visible = true;
    std::vector<int> m_TickPositions;
    bool m_Horizontal = true;
};

class CPlotAxisLabel {
public:
    CPlotAxisLabel();
    virtual ~CPlotAxisLabel() = default;

    void SetText(const QString& text);
    QString GetText() const { return m_Text; }
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    void SetColor(const QColor& colour);
    void SetFont(int pointSize, const QString& faceName);
    void SetFont(const CPlotFont& font);
    // A vertical axis's label is written upwards.
    void SetHorizontal(bool horizontal);

    // 34 x 20 on a horizontal axis, 20 x 34 on a vertical one, whatever the
    // text; nothing for an invisible label or an empty text.
    plot::PlotSize GetSize(QPainter* painter);
    void SetPosition(int x, int y, QPainter* painter);
    plot::PlotRect GetTextRect() const { return m_TextRect; }
    void Draw(QPainter* painter);

    void SetParent(PlotHost* parent) { m_pParent = parent; }

private:
    void Refresh();

    PlotHost* m_pParent = nullptr;
    bool m_Visible = true;
    plot::PlotRect m_TextRect;
    QColor m_Colour{0, 0, 0};
    bool m_Horizontal = true;
    CPlotFont m_Font;
    QString m_Text;
};
