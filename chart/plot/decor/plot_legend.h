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
    bool IsVisible() const { return visible_; }
    void EnableShadow(bool shadow);
    void SetBackgroundColor(const QColor& colour);
    void SetShadowColor(const QColor& colour);
    void SetShadowDepth(int depth);

    // Lays the box out in the chart area R.
    void UpdatePosition(QPainter* painter, const plot::PlotRect& chart);
    // Lays out and, when docked, takes the legend's room from R.
    void ClipArea(plot::PlotRect& chart, QPainter* painter);
    void Draw(QPainter* painter);
    bool IsPointInside(plot::PlotPoint point) const { return rect_.Contains(point); }
    plot::PlotRect GetRect() const { return rect_; }
    bool IsDocked() const { return placement_.docked; }

private:
    void Refresh();
    // The series the legend lists, in id order, with their name sizes.
    std::vector<CPlotSeries*> ListedSeries(const QFont& font, std::vector<plot::PlotSize>& names) const;
    QFont LegendFont() const;

    PlotHost* host_;
    plot::PlotRect rect_;
    QString face_name_ = QStringLiteral("Times New Roman");
    int point_size_ = 100;
    plot::LegendPlacement placement_;
    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
    bool transparent_ = false;
    bool shadow_ = true;
    int shadow_depth_ = 3;
    QColor background_colour_{255, 255, 255};
    QColor shadow_colour_{0, 0, 0};
};

class CPlotTitle {
public:
    explicit CPlotTitle(PlotHost* parent);
    virtual ~CPlotTitle() = default;

    int GetStringCount() const { return int(lines_.size()); }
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
    void SetTitleRect(const plot::PlotRect& rect) { rect_ = rect; }
    plot::PlotRect GetTitleRect() const { return rect_; }
    // 32 wide and 4 + 18 per line high, whatever the texts; nothing without lines.
    plot::PlotSize GetSize(QPainter* painter) const;
    void Draw(QPainter* painter);
    bool IsPointInside(plot::PlotPoint point) const { return rect_.Contains(point); }

private:
    void Refresh();

    PlotHost* host_;
    std::vector<QString> lines_;
    std::map<int, CPlotFont> line_fonts_;
    CPlotFont default_font_;
    QColor text_colour_{0, 0, 0};
    plot::PlotRect rect_;
};
