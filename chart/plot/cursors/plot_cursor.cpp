#include "chart/plot/cursors/plot_cursor.h"

#include "chart/plot/axes/plot_axis.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_host.h"

#include <QPainter>

using plot::PlotPoint;
using plot::PlotRect;

std::atomic<unsigned> CPlotCursor::s_NextCursorId{0};

CPlotCursor::CPlotCursor(PlotHost* parent) : m_pParent(parent), m_CursorId(s_NextCursorId.fetch_add(1)) {}

void CPlotCursor::SetColor(const QColor& colour) {
    m_Colour = colour;
    if (m_pParent) m_pParent->RefreshCtrl();
}

void CPlotCursor::CursorMoved(double xValue, double yValue) {
    for (CPlotCursorListener* listener : m_Listeners) listener->OnCursorMoved(this, xValue, yValue);
}

void CPlotCursor::DrawCursorLine(QPainter* painter, PlotPoint from, PlotPoint to) const {
    if (!plot::CanPaint(painter)) return;
    painter->save();
    painter->setPen(plot::ThinPen(m_Colour));
    plot::DrawLine(painter, from, to);
    painter->restore();
}

CPlotCrossHairCursor::CPlotCrossHairCursor(PlotHost* parent, CPlotAxis* horizontalAxis, CPlotAxis* verticalAxis)
    : CPlotCursor(parent), m_pHorizontalAxis(horizontalAxis), m_pVerticalAxis(verticalAxis) {}

void CPlotCrossHairCursor::OnMouseMove(PlotPoint point) {
    m_ScreenX.store(point.x, std::memory_order_relaxed);
    m_ScreenY.store(point.y, std::memory_order_relaxed);
    if (!m_pHorizontalAxis || !m_pVerticalAxis) return;
    const double x = m_pHorizontalAxis->ScreenToValue(point.x);
    const double y = m_pVerticalAxis->ScreenToValue(point.y);
    CursorMoved(x, y);
}

void CPlotCrossHairCursor::ReplaceAxis(CPlotAxis* old, CPlotAxis* replacement) {
    if (m_pHorizontalAxis == old) m_pHorizontalAxis = replacement;
    if (m_pVerticalAxis == old) m_pVerticalAxis = replacement;
}

void CPlotCrossHairCursor::Draw(QPainter* painter) {
    if (!m_pParent) return;
    const PlotRect p = m_pParent->GetPlottingRect();
    const int x = GetScreenX(), y = GetScreenY();
    DrawCursorLine(painter, {x, p.top}, {x, p.bottom});
    DrawCursorLine(painter, {p.left, y}, {p.right, y});
}

CPlotDragLineCursor::CPlotDragLineCursor(PlotHost* parent, CPlotAxis* axis) : CPlotCursor(parent), m_pAxis(axis) {}

void CPlotDragLineCursor::SetPosition(double value) {
    if (m_pAxis) m_Position = m_pAxis->ValueToScreen(value);
}

void CPlotDragLineCursor::OnMouseButtonDown(PlotPoint point) {
    if (!m_pAxis) return;
    const int c = m_pAxis->IsHorizontal() ? point.x : point.y;
    if (m_Position - 3 <= c && c <= m_Position + 3) m_Dragging = true;
}

void CPlotDragLineCursor::OnMouseMove(PlotPoint point) {
    if (!m_Dragging || !m_pAxis) return;
    if (m_pAxis->IsHorizontal()) {
        m_Position = point.x;
        CursorMoved(m_pAxis->ScreenToValue(m_Position), 0.0);
    } else {
        m_Position = point.y;
        CursorMoved(0.0, m_pAxis->ScreenToValue(m_Position));
    }
}

void CPlotDragLineCursor::OnMouseButtonUp(PlotPoint) { m_Dragging = false; }

void CPlotDragLineCursor::ReplaceAxis(CPlotAxis* old, CPlotAxis* replacement) {
    if (m_pAxis == old) m_pAxis = replacement;
}

void CPlotDragLineCursor::Draw(QPainter* painter) {
    if (!m_pParent || !m_pAxis) return;
    const PlotRect p = m_pParent->GetPlottingRect();
    if (m_pAxis->IsHorizontal())
        DrawCursorLine(painter, {m_Position, p.top}, {m_Position, p.bottom});
    else
        DrawCursorLine(painter, {p.left, m_Position}, {p.right, m_Position});
}
