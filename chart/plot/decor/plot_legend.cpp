#include "chart/plot/decor/plot_legend.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_host.h"
#include "chart/plot/series/plot_series.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

using plot::PlotRect;
using plot::PlotSize;

// ---- legend -----------------------------------------------------------------------

CPlotLegend::CPlotLegend(PlotHost* parent) : m_pParent(parent) {}

void CPlotLegend::Refresh() {
    if (m_pParent) m_pParent->RefreshCtrl();
}

void CPlotLegend::SetFont(int pointSize, const QString& faceName) {
    m_PointSize = pointSize;
    m_FaceName = faceName;
    Refresh();
}

void CPlotLegend::DockLegend(int side) {
    m_Placement.docked = true;
    m_Placement.dockSide = side;
    Refresh();
}

void CPlotLegend::UndockLegend(int left, int top) {
    m_Placement.docked = false;
    m_Left = left;
    m_Top = top;
    Refresh();
}

void CPlotLegend::SetTransparent(bool transparent) {
    m_Transparent = transparent;
    Refresh();
}

void CPlotLegend::SetHorizontalMode(bool horizontal) {
    m_Placement.horizontal = horizontal;
    Refresh();
}

void CPlotLegend::SetVisible(bool visible) {
    m_Visible = visible;
    Refresh();
}

void CPlotLegend::EnableShadow(bool shadow) {
    m_Shadow = shadow;
    Refresh();
}

void CPlotLegend::SetBackgroundColor(const QColor& colour) {
    m_BackgroundColour = colour;
    Refresh();
}

void CPlotLegend::SetShadowColor(const QColor& colour) {
    m_ShadowColour = colour;
    Refresh();
}

void CPlotLegend::SetShadowDepth(int depth) {
    m_ShadowDepth = depth;
    Refresh();
}

QFont CPlotLegend::LegendFont() const { return plot::PointFont(m_PointSize, m_FaceName); }

std::vector<CPlotSeries*> CPlotLegend::ListedSeries(const QFont& font, std::vector<PlotSize>& names) const {
    std::vector<CPlotSeries*> listed;
    names.clear();
    if (!m_pParent) return listed;
    const QFontMetrics metrics(font);
    m_pParent->GoToFirstSeries();
    while (CPlotSeries* s = m_pParent->GetNextSeries()) {
        if (s->GetName().isEmpty() || !s->IsVisible()) continue;
        listed.push_back(s);
        names.push_back({metrics.horizontalAdvance(s->GetName()), metrics.height()});
    }
    return listed;
}

void CPlotLegend::UpdatePosition(QPainter*, const PlotRect& chart) {
    if (!m_Visible) {
        m_Rect = {};
        return;
    }
    std::vector<PlotSize> names;
    ListedSeries(LegendFont(), names);
    m_Rect = plot::LegendBox(names, m_Placement, chart);
}

void CPlotLegend::ClipArea(PlotRect& chart, QPainter* painter) {
    UpdatePosition(painter, chart);
    plot::ClipChartAreaByLegend(m_Rect, m_Placement, chart);
}

void CPlotLegend::Draw(QPainter* painter) {
    if (!plot::CanPaint(painter) || !m_Visible || m_Rect.IsEmpty()) return;
    const QFont font = LegendFont();
    std::vector<PlotSize> names;
    const std::vector<CPlotSeries*> listed = ListedSeries(font, names);
    const PlotSize symbol = m_Placement.symbol;
    painter->save();
    if (m_Shadow) plot::FillRect(painter, m_Rect.Offset(m_ShadowDepth, m_ShadowDepth), m_ShadowColour);
    if (!m_Transparent) plot::FillRect(painter, m_Rect, m_BackgroundColour);
    painter->setFont(font);
    painter->setPen(plot::ThinPen(QColor(0, 0, 0)));
    const plot::PlotPoint frame[] = {{m_Rect.left, m_Rect.top},
                                     {m_Rect.right, m_Rect.top},
                                     {m_Rect.right, m_Rect.bottom},
                                     {m_Rect.left, m_Rect.bottom},
                                     {m_Rect.left, m_Rect.top}};
    plot::DrawPolyline(painter, frame, 5);
    painter->setBackgroundMode(Qt::TransparentMode);
    PlotRect s{m_Rect.left + 2, m_Rect.top + 5, m_Rect.left + 2 + symbol.cx, m_Rect.top + 6 + symbol.cy};
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const PlotSize name = names[i];
        int entryHeight;
        painter->setPen(QColor(0, 0, 0));
        if (name.cy > symbol.cy) {
            plot::TextOut(painter, s.right + 4, s.top, listed[i]->GetName());
            listed[i]->DrawLegend(painter, s.Offset(0, name.cy / 2 - s.Height() / 2));
            entryHeight = name.cy;
        } else {
            plot::TextOut(painter, s.right + 4, (s.top + s.bottom) / 2 - name.cy / 2, listed[i]->GetName());
            listed[i]->DrawLegend(painter, s);
            entryHeight = symbol.cy;
        }
        if (m_Placement.horizontal)
            s = s.Offset(symbol.cx + name.cx + 14, 0);
        else
            s = s.Offset(0, entryHeight + 2);
    }
    painter->restore();
}

// ---- title -------------------------------------------------------------------------

CPlotTitle::CPlotTitle(PlotHost* parent) : m_pParent(parent) {}

void CPlotTitle::Refresh() {
    if (m_pParent) m_pParent->RefreshCtrl();
}

QString CPlotTitle::GetString(int index) const {
    if (index < 0 || index >= int(m_Lines.size())) return {};
    return m_Lines[std::size_t(index)];
}

void CPlotTitle::AddString(const QString& text) {
    m_Lines.push_back(text);
    Refresh();
}

void CPlotTitle::RemoveAll() {
    m_Lines.clear();
    Refresh();
}

void CPlotTitle::SetFont(int pointSize, const QString& faceName) {
    m_DefaultFont.SetFont(faceName, pointSize);
    Refresh();
}

void CPlotTitle::SetFont(const CPlotFont& font) {
    m_DefaultFont = font;
    Refresh();
}

void CPlotTitle::SetLineFont(int line, int pointSize, const QString& faceName) {
    m_LineFonts[line] = CPlotFont(faceName, pointSize);
}

void CPlotTitle::SetLineFont(int line, const CPlotFont& font) { m_LineFonts[line] = font; }

void CPlotTitle::SetColor(const QColor& colour) {
    m_TextColour = colour;
    Refresh();
}

PlotSize CPlotTitle::GetSize(QPainter*) const {
    if (m_Lines.empty()) return {};
    return {30 + 2, 4 + 18 * int(m_Lines.size())};
}

void CPlotTitle::Draw(QPainter* painter) {
    if (!plot::CanPaint(painter)) return;
    painter->save();
    m_DefaultFont.SelectFont(painter);
    painter->setPen(m_TextColour);
    painter->setBackgroundMode(Qt::TransparentMode);
    int offset = 4;
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        const auto own = m_LineFonts.find(int(i));
        if (own != m_LineFonts.end()) own->second.SelectFont(painter);
        const PlotSize size = plot::TextExtent(painter, m_Lines[i]);
        const int x = m_Rect.left + static_cast<int>(std::fabs((m_Rect.left - m_Rect.right) / 2.0)) - size.cx / 2;
        plot::TextOut(painter, x, m_Rect.top + offset, m_Lines[i]);
        if (own != m_LineFonts.end()) own->second.UnselectFont(painter);
        offset += size.cy + 2;
    }
    m_DefaultFont.UnselectFont(painter);
    painter->restore();
}
