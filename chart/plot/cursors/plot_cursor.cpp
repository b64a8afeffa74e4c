#include "chart/plot/cursors/plot_cursor.h"

#include "chart/plot/axes/plot_axis.h"
#include "chart/plot/decor/plot_paint.h"
#include "chart/plot/plot_host.h"

#include <QPainter>

using plot::PlotPoint;
using plot::PlotRect;

std::atomic<unsigned> CPlotCursor::next_cursor_id_{0};

CPlotCursor::CPlotCursor(PlotHost* parent) : host_(parent), cursor_id_(next_cursor_id_.fetch_add(1)) {}

void CPlotCursor::SetColor(const QColor& colour) {
    colour_ = colour;
    if (host_) host_->RefreshCtrl();
}

void CPlotCursor::CursorMoved(double xValue, double yValue) {
    for (CPlotCursorListener* listener : listeners_) listener->OnCursorMoved(this, xValue, yValue);
}

void CPlotCursor::DrawCursorLine(QPainter* painter, PlotPoint from, PlotPoint to) const {
    if (!plot::CanPaint(painter)) return;
    painter->save();
    painter->setPen(plot::ThinPen(colour_));
    plot::DrawLine(painter, from, to);
    painter->restore();
}

CPlotCrossHairCursor::CPlotCrossHairCursor(PlotHost* parent, CPlotAxis* horizontalAxis, CPlotAxis* verticalAxis)
    : CPlotCursor(parent), horizontal_axis_(horizontalAxis), vertical_axis_(verticalAxis) {}

void CPlotCrossHairCursor::OnMouseMove(PlotPoint point) {
    screen_x_.store(point.x, std::memory_order_relaxed);
    screen_y_.store(point.y, std::memory_order_relaxed);
    if (!horizontal_axis_ || !vertical_axis_) return;
    const double x = horizontal_axis_->ScreenToValue(point.x);
    const double y = vertical_axis_->ScreenToValue(point.y);
    CursorMoved(x, y);
}

void CPlotCrossHairCursor::ReplaceAxis(CPlotAxis* old, CPlotAxis* replacement) {
    if (horizontal_axis_ == old) horizontal_axis_ = replacement;
    if (vertical_axis_ == old) vertical_axis_ = replacement;
}

void CPlotCrossHairCursor::Draw(QPainter* painter) {
    if (!host_) return;
    const PlotRect p = host_->GetPlottingRect();
    const int x = GetScreenX(), y = GetScreenY();
    DrawCursorLine(painter, {x, p.top}, {x, p.bottom});
    DrawCursorLine(painter, {p.left, y}, {p.right, y});
}

CPlotDragLineCursor::CPlotDragLineCursor(PlotHost* parent, CPlotAxis* axis) : CPlotCursor(parent), axis_(axis) {}

void CPlotDragLineCursor::SetPosition(double value) {
    if (axis_) position_ = axis_->ValueToScreen(value);
}

void CPlotDragLineCursor::OnMouseButtonDown(PlotPoint point) {
    if (!axis_) return;
    const int c = axis_->IsHorizontal() ? point.x : point.y;
    if (position_ - 3 <= c && c <= position_ + 3) dragging_ = true;
}

void CPlotDragLineCursor::OnMouseMove(PlotPoint point) {
    if (!dragging_ || !axis_) return;
    if (axis_->IsHorizontal()) {
        position_ = point.x;
        CursorMoved(axis_->ScreenToValue(position_), 0.0);
    } else {
        position_ = point.y;
        CursorMoved(0.0, axis_->ScreenToValue(position_));
    }
}

void CPlotDragLineCursor::OnMouseButtonUp(PlotPoint) { dragging_ = false; }

void CPlotDragLineCursor::ReplaceAxis(CPlotAxis* old, CPlotAxis* replacement) {
    if (axis_ == old) axis_ = replacement;
}

void CPlotDragLineCursor::Draw(QPainter* painter) {
    if (!host_ || !axis_) return;
    const PlotRect p = host_->GetPlottingRect();
    if (axis_->IsHorizontal())
        DrawCursorLine(painter, {position_, p.top}, {position_, p.bottom});
    else
        DrawCursorLine(painter, {p.left, position_}, {p.right, position_});
}
