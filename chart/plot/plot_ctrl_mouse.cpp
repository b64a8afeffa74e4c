// CPlotCtrl: mouse, wheel and scroll-bar handling: pan, zoom rectangle,
// cursors, the page fields and the mouse notifications.

#include "chart/plot/axes/plot_scroll_bar.h"
#include "chart/plot/plot_ctrl.h"

#include <QMouseEvent>
#include <QWheelEvent>

using plot::PlotPoint;

namespace {

PlotPoint PointOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

}  // namespace

void CPlotCtrl::OnMouseMove(PlotPoint point) {
    // Pan: the axes follow the mouse at once; the picture is redrawn at the
    // next paint, once for all moves since the last frame.
    if (left_button_held_ && pan_enabled_ && !(point == pan_anchor_)) {
        for (int position : {LeftAxis, RightAxis})
            if (axes_[position]) axes_[position]->PanAxis(pan_anchor_.y, point.y);
        for (int position : {BottomAxis, TopAxis})
            if (axes_[position]) axes_[position]->PanAxis(pan_anchor_.x, point.x);
        redraw_on_paint_ = true;
        update();
        pan_anchor_ = point;
    }
    if (zoom_rect_active_ && zoom_enabled_) {
        zoom_rect_.right = point.x;
        zoom_rect_.bottom = point.y;
        update();
    }
    for (auto& axis : axes_)
        if (axis && axis->GetScrollBar()) axis->GetScrollBar()->OnMouseLeave();
    for (auto& axis : axes_) {
        CPlotScrollBar* bar = axis ? axis->GetScrollBar() : nullptr;
        // Also a hidden bar: the mouse over its place shows it.
        if (bar && bar->geometry().contains(point.x, point.y)) {
            bar->OnMouseEnter();
            break;
        }
    }
    const bool inPlot = plotting_rect_.Contains(point);
    if (inPlot) {
        cursor_point_ = point;
        for (auto& [id, cursor] : cursors_) cursor->OnMouseMove(point);
        update();
    }
    setCursor(!mouse_cursor_shown_ && inPlot ? Qt::BlankCursor : Qt::ArrowCursor);
    DispatchMouseEvent(MouseMoveEvent, point);
}

void CPlotCtrl::OnLButtonDown(PlotPoint point) {
    LeftButtonDownEvent.store(true);
    left_button_held_ = true;
    if (pan_enabled_) pan_anchor_ = point;
    DispatchMouseEvent(LeftButtonDown, point);
}

void CPlotCtrl::OnLButtonUp(PlotPoint point) {
    left_button_held_ = false;
    LeftButtonUpEvent.store(true);
    DispatchMouseEvent(LeftButtonUp, point);
}

void CPlotCtrl::OnLButtonDblClk(PlotPoint point) { DispatchMouseEvent(LeftButtonDoubleClick, point); }

void CPlotCtrl::OnRButtonDown(PlotPoint point) {
    RightButtonDownEvent.store(true);
    if (zoom_enabled_) {
        zoom_rect_active_ = true;
        zoom_rect_ = {point.x, point.y, point.x, point.y};
    }
    if (plotting_rect_.Contains(point)) {
        for (auto& [id, cursor] : cursors_) cursor->OnMouseButtonDown(point);
        update();
    }
    DispatchMouseEvent(RightButtonDown, point);
}

void CPlotCtrl::OnRButtonUp(PlotPoint point) {
    RightButtonUpEvent.store(true);
    zoom_rect_active_ = false;
    if (zoom_enabled_) {
        const plot::PlotRect& z = zoom_rect_;
        if (z.left > z.right || z.top > z.bottom) {
            UndoPanZoom();
        } else if (z.left != z.right && z.top != z.bottom) {
            for (int position : {BottomAxis, LeftAxis, TopAxis, RightAxis}) {
                CPlotAxis* axis = axes_[position].get();
                if (!axis) continue;
                double a, b;
                if (axis->IsHorizontal()) {
                    a = axis->ScreenToValue(z.left);
                    b = axis->ScreenToValue(z.right);
                } else {
                    a = axis->ScreenToValue(z.bottom);
                    b = axis->ScreenToValue(z.top);
                }
                if (axis->IsInverted()) std::swap(a, b);
                axis->SetZoomMinMax(a, b);
            }
            RefreshCtrl();
        }
        update();
    }
    if (plotting_rect_.Contains(point)) {
        for (auto& [id, cursor] : cursors_) cursor->OnMouseButtonUp(point);
        update();
    }
    DispatchMouseEvent(RightButtonUp, point);
}

void CPlotCtrl::OnRButtonDblClk(PlotPoint point) { DispatchMouseEvent(RightButtonDoubleClick, point); }

void CPlotCtrl::OnMouseWheel(int delta) {
    if (delta > 0)
        WheelCount.fetch_add(1);
    else if (delta < 0)
        WheelCount.fetch_sub(1);
}

void CPlotCtrl::OnHScroll(int code, int position, CPlotScrollBar* bar) {
    if (bar) bar->OnHScroll(code, position);
    RefreshCtrl();
}

void CPlotCtrl::DispatchMouseEvent(int event, PlotPoint point) {
    if (mouse_listener_) {
        if (title_->IsPointInside(point)) mouse_listener_->OnTitleMouseEvent(event, point);
        if (legend_->IsPointInside(point)) mouse_listener_->OnLegendMouseEvent(event, point);
        for (auto& axis : axes_)
            if (axis && axis->IsPointInside(point)) mouse_listener_->OnAxisMouseEvent(event, point, axis.get());
        if (plotting_rect_.Contains(point)) mouse_listener_->OnPlotAreaMouseEvent(event, point);
    }
    for (auto it = series_.rbegin(); it != series_.rend(); ++it)
        if (it->second->OnMouseEvent(event, point)) break;
}

// ---- Qt events ------------------------------------------------------------------------------

void CPlotCtrl::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(PointOf(event));
    QWidget::mouseMoveEvent(event);
}

void CPlotCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(PointOf(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(PointOf(event));
    event->accept();
}

void CPlotCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(PointOf(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(PointOf(event));
    event->accept();
}

void CPlotCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(PointOf(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonDblClk(PointOf(event));
    event->accept();
}

void CPlotCtrl::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    OnMouseWheel(delta.y() != 0 ? delta.y() : delta.x());
    // Like any unhandled wheel turn, it goes on to the parent as well.
    event->ignore();
}
