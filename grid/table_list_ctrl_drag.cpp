// CTableListCtrl: the grid as a drop target (auto-scroll near the edges,
// the row under the pointer marked) and as the source of a drag of its
// selected rows, which a drop inside the grid moves.

#include "grid/table_list_ctrl.h"

#include "grid/grid_item_store.h"
#include "grid/table_list_ctrl_internal.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

using namespace grid;

namespace {
// Auto-scroll while dragging: one row per step.
constexpr int kDragScrollMs = 100;

// A drag runs in an event loop of its own, with the grid and its window on
// the stack below it. A close request to the window meanwhile would free
// them under the drag. The guard holds the request back instead: it cancels
// the drag and notes the request, and the window closes once the drag has
// returned.
class DragCloseGuard final : public QObject {
public:
    DragCloseGuard(QWidget* window, bool& close_asked) : window_(window), close_asked_(close_asked) {
        window_->installEventFilter(this);
    }
    ~DragCloseGuard() override {
        if (window_) window_->removeEventFilter(this);
    }
    DragCloseGuard(const DragCloseGuard&) = delete;
    DragCloseGuard& operator=(const DragCloseGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::Close) return false;
        event->ignore();
        if (!close_asked_) {
            close_asked_ = true;
            QDrag::cancel();
        }
        return true;
    }

private:
    QPointer<QWidget> window_;
    bool& close_asked_;
};
}  // namespace

bool CTableListCtrl::RegisterDropTarget() {
    GRID_UI_THREAD();
    if (drop_target_registered_) return true;
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    if (!drag_scroll_timer_) {
        drag_scroll_timer_ = new QTimer(this);
        drag_scroll_timer_->setInterval(kDragScrollMs);
        connect(drag_scroll_timer_, &QTimer::timeout, this, [this] { DragAutoScroll(); });
    }
    drop_target_registered_ = true;
    return true;
}

void CTableListCtrl::SetHotItem(int row) {
    if (hot_item_ == row) return;
    if (hot_item_ >= 0) viewport()->update(GetItemRect(hot_item_));
    hot_item_ = row;
    if (row >= 0) viewport()->update(GetItemRect(row));
}

std::uint32_t CTableListCtrl::GetDragMarks(int row) const {
    return row >= 0 && static_cast<size_t>(row) < drag_marks_.size() ? drag_marks_[static_cast<size_t>(row)] : 0;
}

// ---- Qt's drag events ------------------------------------------------------------------------

void CTableListCtrl::dragEnterEvent(QDragEnterEvent* event) {
    if (!drop_target_registered_) {
        event->ignore();
        return;
    }
    drag_inside_ = true;
    const Qt::DropAction action = OnDragEnter(event->mimeData(), event->position().toPoint());
    event->setDropAction(action);
    event->accept();
}

void CTableListCtrl::dragMoveEvent(QDragMoveEvent* event) {
    if (!drop_target_registered_) {
        event->ignore();
        return;
    }
    const Qt::DropAction action = OnDragOver(event->mimeData(), event->position().toPoint());
    event->setDropAction(action == Qt::IgnoreAction ? Qt::MoveAction : action);
    event->accept();
}

void CTableListCtrl::dragLeaveEvent(QDragLeaveEvent* event) {
    drag_inside_ = false;
    OnDragLeave();
    event->accept();
}

void CTableListCtrl::dropEvent(QDropEvent* event) {
    drag_inside_ = false;
    drag_scroll_timer_->stop();
    const bool done =
        drop_target_registered_ && OnDrop(event->mimeData(), event->dropAction(), event->position().toPoint());
    if (done) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

// ---- drop target ---------------------------------------------------------------------------

Qt::DropAction CTableListCtrl::OnDragEnter(const QMimeData*, QPoint) { return Qt::MoveAction; }

void CTableListCtrl::OnDragLeave() {
    drag_scroll_timer_->stop();
    OnDisplayDragOverRow(-1);
}

Qt::DropAction CTableListCtrl::OnDragOver(const QMimeData*, QPoint point) {
    drag_point_ = point;
    int row = -1;
    int column = -1;
    CellHitTest(point, row, column);
    // Near the bottom edge or over the first row the list scrolls, one row
    // every 100 ms while the pointer stays there (a timer: the pointer keeps moving).
    bool scrollZone = false;
    if (GetItemCount() > 0) {
        const int h = std::max(sizeHintForRow(0), 1);
        const QScrollBar* bar = verticalScrollBar();
        if (point.y() >= h) {
            scrollZone = viewport()->height() - h < point.y() && bar->value() < bar->maximum();
        } else {
            scrollZone = bar->value() > bar->minimum();
        }
    }
    if (scrollZone) {
        if (!drag_scroll_timer_->isActive()) drag_scroll_timer_->start();
    } else {
        drag_scroll_timer_->stop();
    }
    OnDisplayDragOverRow(row);
    return Qt::MoveAction;
}

void CTableListCtrl::DragAutoScroll() {
    if (!drag_inside_ || GetItemCount() == 0) {
        drag_scroll_timer_->stop();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int h = std::max(sizeHintForRow(0), 1);
    const int before = bar->value();
    // The view scrolls by rows: one step is one row.
    const int step = verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : h;
    if (drag_point_.y() >= h)
        bar->setValue(before + step);
    else
        bar->setValue(before - step);
    if (bar->value() == before) drag_scroll_timer_->stop();
    int row = -1;
    int column = -1;
    CellHitTest(drag_point_, row, column);
    OnDisplayDragOverRow(row);
}

void CTableListCtrl::OnDisplayDragOverRow(int row) {
    if (!using_visual_style_) {
        drag_marks_.assign(static_cast<size_t>(GetItemCount()), 0);
        SetHotItem(-1);
        if (row == -1) {
            SetExtendedStyle(GetExtendedStyle() & ~(LVS_EX_TRACKSELECT | LVS_EX_TWOCLICKACTIVATE));
            viewport()->update();
            return;
        }
        if (!(GetExtendedStyle() & (LVS_EX_TRACKSELECT | LVS_EX_TWOCLICKACTIVATE)))
            SetExtendedStyle(GetExtendedStyle() | LVS_EX_TRACKSELECT | LVS_EX_TWOCLICKACTIVATE);
        if (static_cast<size_t>(row) < drag_marks_.size())
            drag_marks_[static_cast<size_t>(row)] = LVIS_FOCUSED | LVIS_DROPHILITED;
        viewport()->update();
    }
    SetHotItem(row);
}

bool CTableListCtrl::OnDrop(const QMimeData* data, Qt::DropAction action, QPoint point) {
    OnDisplayDragOverRow(-1);
    if (source_is_self_) return OnDropSelf(data, action, point);
    return OnDropExternal(data, action, point);
}

bool CTableListCtrl::OnDropExternal(const QMimeData*, Qt::DropAction, QPoint) { return false; }

bool CTableListCtrl::OnDropSelf(const QMimeData*, Qt::DropAction, QPoint point) {
    int row = -1;
    int column = -1;
    CellHitTest(point, row, column);
    if (!MoveSelectedRows(row)) return false;
    if (row >= 0) {
        EnsureVisible(row, false);
        SetFocusRow(row);
    }
    return true;
}

// ---- drag source -------------------------------------------------------------------------

void CTableListCtrl::OnBeginDrag() {
    GRID_UI_THREAD();
    const int focus = GetFocusRow();
    if (focus >= 0) viewport()->update(GetItemRect(focus));
    SetFocusCell(-1, false);
    const Qt::DropAction result = DoDragDrop(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    OnDisplayDragOverRow(-1);
    if (result == Qt::IgnoreAction && focus >= 0) SetFocusRow(focus);
}

Qt::DropAction CTableListCtrl::DoDragDrop(Qt::DropActions actions) {
    bool any = false;
    for (int row = 0; row < GetItemCount() && !any; ++row) any = IsRowSelected(row);
    QString text;
    if (!any || !GetSelectionTextForDrag(text)) return Qt::IgnoreAction;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(text);
    drag->setMimeData(data);
    // While the drag runs, a drop on this grid is a drop of its own rows.
    source_is_self_ = true;
    Qt::DropAction result = Qt::IgnoreAction;
    bool close_asked = false;
    {
        const DragCloseGuard guard(window(), close_asked);
        result = drag_runner_ ? drag_runner_(*drag, actions) : drag->exec(actions);
    }
    source_is_self_ = false;
    drag->deleteLater();
    if (close_asked) {
        // The window closes once this call and its callers have returned.
        QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
        return Qt::IgnoreAction;
    }
    return result;
}
