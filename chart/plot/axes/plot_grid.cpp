#include "chart/plot/axes/plot_grid.h"

#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_host.h"

#include <QPainter>

using plot::PlotRect;
using plot::PlotSize;

void CPlotGrid::SetColor(const QColor& colour) {
    m_Colour = colour;
    if (m_pParent) m_pParent->RefreshCtrl();
}

void CPlotGrid::SetVisible(bool visible) {
    m_Visible = visible;
    if (m_pParent) m_pParent->RefreshCtrl();
}

void CPlotGrid::Draw(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || !m_pParent) return;
    const PlotRect p = m_pParent->GetPlottingRect();
    painter->save();
    painter->setClipRect(plot::ToQRect(p));
    painter->setPen(plot::ThinPen(m_Colour));
    for (int t : m_TickPositions) {
        if (m_Horizontal)
            plot::DrawLine(painter, {t, p.bottom}, {t, p.top});
        else
            plot::DrawLine(painter, {p.left, t}, {p.right, t});
    }
    painter->restore();
}

CPlotAxisLabel::CPlotAxisLabel() : m_Font(QStringLiteral("Microsoft Sans Serif"), 100) {
    m_Font.SetVertical(!m_Horizontal);
}

void CPlotAxisLabel::Refresh() {
    if (m_pParent) m_pParent->RefreshCtrl();
}

void CPlotAxisLabel::SetText(const QString& text) {
    m_Text = text;
    Refresh();
}

void CPlotAxisLabel::SetVisible(bool visible) {
    m_Visible = visible;
    Refresh();
}

void CPlotAxisLabel::SetColor(const QColor& colour) {
    m_Colour = colour;
    Refresh();
}

void CPlotAxisLabel::SetFont(int pointSize, const QString& faceName) {
    m_Font.SetFont(faceName, pointSize);
    Refresh();
}

void CPlotAxisLabel::SetFont(const CPlotFont& font) {
    m_Font = font;
    Refresh();
}

void CPlotAxisLabel::SetHorizontal(bool horizontal) {
    m_Horizontal = horizontal;
    m_Font.SetVertical(!horizontal);
}

PlotSize CPlotAxisLabel::GetSize(QPainter* painter) {
    if (!m_Visible) return {};
    if (!plot::CanPaint(painter) || m_Text.isEmpty()) return {};
    m_Font.SelectFont(painter);
    m_Font.UnselectFont(painter);
    return m_Horizontal ? PlotSize{34, 20} : PlotSize{20, 34};
}

void CPlotAxisLabel::SetPosition(int x, int y, QPainter* painter) {
    const PlotSize size = GetSize(painter);
    m_TextRect = {x, y, x + size.cx, y + size.cy};
}

void CPlotAxisLabel::Draw(QPainter* painter) {
    if (!m_Visible || !plot::CanPaint(painter) || m_Text.isEmpty()) return;
    painter->save();
    painter->setPen(m_Colour);
    m_Font.SelectFont(painter);
    // Clipped to the device, as the label is written without a rectangle.
    if (m_Horizontal)
        plot::TextOut(painter, m_TextRect.left, m_TextRect.top + 2, m_Text);
    else
        plot::TextOutVertical(painter, m_TextRect.left + 2, m_TextRect.top, m_Text);
    m_Font.UnselectFont(painter);
    painter->restore();
}
