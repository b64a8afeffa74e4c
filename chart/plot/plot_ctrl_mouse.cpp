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
    if (m_LeftButtonHeld && m_PanEnabled && !(point == m_PanAnchor)) {
        for (int position : {LeftAxis, RightAxis})
            if (m_Axes[position]) m_Axes[position]->PanAxis(m_PanAnchor.y, point.y);
        for (int position : {BottomAxis, TopAxis})
            if (m_Axes[position]) m_Axes[position]->PanAxis(m_PanAnchor.x, point.x);
        m_RedrawOnPaint = true;
        update();
        m_PanAnchor = point;
    }
    if (m_ZoomRectActive && m_ZoomEnabled) {
        m_ZoomRect.right = point.x;
        m_ZoomRect.bottom = point.y;
        update();
    }
    for (auto& axis : m_Axes)
        if (axis && axis->GetScrollBar()) axis->GetScrollBar()->OnMouseLeave();
    for (auto& axis : m_Axes) {
        CPlotScrollBar* bar = axis ? axis->GetScrollBar() : nullptr;
        // Also a hidden bar: the mouse over its place shows it.
        if (bar && bar->geometry().contains(point.x, point.y)) {
            bar->OnMouseEnter();
            break;
        }
    }
    const bool inPlot = m_PlottingRect.Contains(point);
    if (inPlot) {
        for (auto& [id, cursor] : m_Cursors) cursor->OnMouseMove(point);
        update();
    }
    setCursor(!m_MouseCursorShown && inPlot ? Qt::BlankCursor : Qt::ArrowCursor);
    DispatchMouseEvent(MouseMoveEvent, point);
}

void CPlotCtrl::OnLButtonDown(PlotPoint point) {
    LeftButtonDownEvent.store(true);
    m_LeftButtonHeld = true;
    if (m_PanEnabled) m_PanAnchor = point;
    DispatchMouseEvent(LeftButtonDown, point);
}

void CPlotCtrl::OnLButtonUp(PlotPoint point) {
    m_LeftButtonHeld = false;
    LeftButtonUpEvent.store(true);
    DispatchMouseEvent(LeftButtonUp, point);
}

void CPlotCtrl::OnLButtonDblClk(PlotPoint point) { DispatchMouseEvent(LeftButtonDoubleClick, point); }

void CPlotCtrl::OnRButtonDown(PlotPoint point) {
    RightButtonDownEvent.store(true);
    if (m_ZoomEnabled) {
        m_ZoomRectActive = true;
        m_ZoomRect = {point.x, point.y, point.x, point.y};
    }
    if (m_PlottingRect.Contains(point)) {
        for (auto& [id, cursor] : m_Cursors) cursor->OnMouseButtonDown(point);
        update();
    }
    DispatchMouseEvent(RightButtonDown, point);
}

void CPlotCtrl::OnRButtonUp(PlotPoint point) {
    RightButtonUpEvent.store(true);
    m_ZoomRectActive = false;
    if (m_ZoomEnabled) {
        const plot::PlotRect& z = m_ZoomRect;
        if (z.left > z.right || z.top > z.bottom) {
            UndoPanZoom();
        } else if (z.left != z.right && z.top != z.bottom) {
            for (int position : {BottomAxis, LeftAxis, TopAxis, RightAxis}) {
                CPlotAxis* axis = m_Axes[position].get();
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
    if (m_PlottingRect.Contains(point)) {
        for (auto& [id, cursor] : m_Cursors) cursor->OnMouseButtonUp(point);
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
    if (m_pMouseListener) {
        if (m_pTitle->IsPointInside(point)) m_pMouseListener->OnTitleMouseEvent(event, point);
        if (m_pLegend->IsPointInside(point)) m_pMouseListener->OnLegendMouseEvent(event, point);
        for (auto& axis : m_Axes)
            if (axis && axis->IsPointInside(point)) m_pMouseListener->OnAxisMouseEvent(event, point, axis.get());
        if (m_PlottingRect.Contains(point)) m_pMouseListener->OnPlotAreaMouseEvent(event, point);
    }
    for (auto it = m_Series.rbegin(); it != m_Series.rend(); ++it)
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
