#pragma once

// CPlotLegend: a framed box that lists the visible, named series of the
// chart with their legend symbols; docked to a side of the chart area (and
// taking its room from it) or floating at its top right corner.
// CPlotTitle: lines of text centred above the chart.

#include "chart/plot/decor/plot_font.h"
#include "chart/plot/geometry/legend_layout.h"
#include "chart/plot/geometry/plot_types.h"

#include <QColor>
#include <QString>
#include <map>
#include <vector>

class CPlotSeries;
class PlotHost;
class QPainter;

class CPlotLegend {
public:
    explicit CPlotLegend(PlotHost* parent);
    virtual ~CPlotLegend() = default;

    void SetFont(int pointSize, const QString& faceName);
    void DockLegend(int side);
    void UndockLegend(int left, int top);
    void SetTransparent(bool transparent);
    void SetHorizontalMode(bool horizontal);
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    void EnableShadow(bool shadow);
    void SetBackgroundColor(const QColor& colour);
    void SetShadowColor(const QColor& colour);
    void SetShadowDepth(int depth);

    // Lays the box out in the chart area R.
    void UpdatePosition(QPainter* painter, const plot::PlotRect& chart);
    // Lays out and, when docked, takes the legend's room from R.
    void ClipArea(plot::PlotRect& chart, QPainter* painter);
    void Draw(QPainter* painter);
    bool IsPointInside(plot::PlotPoint point) const { return m_Rect.Contains(point); }
    plot::PlotRect GetRect() const { return m_Rect; }
    bool IsDocked() const { return m_Placement.docked; }

private:
    void Refresh();
    // The series the legend lists, in id order, with their name sizes.
    std::vector<CPlotSeries*> ListedSeries(const QFont& font, std::vector<plot::PlotSize>& names) const;
    QFont LegendFont() const;

    PlotHost* m_pParent;
    plot::PlotRect m_Rect;
    QString m_FaceName = QStringLiteral("Times New Roman");
    int m_PointSize = 100;
    plot::LegendPlacement m_Placement;
    int m_Left = 0;
    int m_Top = 0;
    bool m_Visible = false;
    bool m_Transparent = false;
    bool m_Shadow = true;
    int m_ShadowDepth = 3;
    QColor m_BackgroundColour{255, 255, 255};
    QColor m_ShadowColour{0, 0, 0};
};

class CPlotTitle {
public:
    explicit CPlotTitle(PlotHost* parent);
    virtual ~CPlotTitle() = default;

    int GetStringCount() const { return int(m_Lines.size()); }
    // An empty string for an index beyond the lines.
    QString GetString(int index) const;
    void AddString(const QString& text);
    void RemoveAll();
    void SetFont(int pointSize, const QString& faceName);
    void SetFont(const CPlotFont& font);
    // A font for one line (also one that does not exist yet); no redraw.
    void SetLineFont(int line, int pointSize, const QString& faceName);
    void SetLineFont(int line, const CPlotFont& font);
    void SetColor(const QColor& colour);
    void SetTitleRect(const plot::PlotRect& rect) { m_Rect = rect; }
    plot::PlotRect GetTitleRect() const { return m_Rect; }
    // 32 wide and 4 + 18 per line high, whatever the texts; nothing without lines.
    plot::PlotSize GetSize(QPainter* painter) const;
    void Draw(QPainter* painter);
    bool IsPointInside(plot::PlotPoint point) const { return m_Rect.Contains(point); }

private:
    void Refresh();

    PlotHost* m_pParent;
    std::vector<QString> m_Lines;
    std::map<int, CPlotFont> m_LineFonts;
    CPlotFont m_DefaultFont;
    QColor m_TextColour{0, 0, 0};
    plot::PlotRect m_Rect;
};
