// CTableListCtrl: the focus row, the focus cell, the selection, and where
// rows and cells lie (hit test and cell rectangles).

#include "grid/table_list_ctrl.h"

#include "grid/grid_item_store.h"
#include "grid/image_list.h"
#include "grid/table_list_ctrl_internal.h"

#include <QHeaderView>
#include <algorithm>

using namespace grid;
using namespace grid::detail;

// ---- rows, focus and selection ----------------------------------------------------------------

int CTableListCtrl::GetFocusRow() const {
    GRID_UI_THREAD();
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    return RowOf(current);
}

void CTableListCtrl::SetFocusRow(int row) {
    GRID_UI_THREAD();
    if (!items_->IsRow(row)) return;
    const int previous = GetFocusRow();
    // The view scrolls to a new current index (a hidden view when it is next
    // shown) unless auto-scrolling is off while the index changes.
    const bool autoScrolling = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(IndexOf(row, std::max(GetFirstVisibleColumn(), 0)),
                                      QItemSelectionModel::NoUpdate);
    setAutoScroll(autoScrolling);
    if (previous >= 0) viewport()->update(GetItemRect(previous));
    viewport()->update(GetItemRect(row));
}

bool CTableListCtrl::IsRowSelected(int row) const {
    GRID_UI_THREAD();
    const int shown = items_->DisplayRowOf(row);
    return shown >= 0 && selectionModel()->isRowSelected(shown, QModelIndex());
}

void CTableListCtrl::SelectRow(int row, bool select) {
    GRID_UI_THREAD();
    if (row == -1) {
        if (!select) {
            selectionModel()->clearSelection();
        } else if (items_->DisplayCount() > 0 && items_->ColumnCount() > 0) {
            const QItemSelection all(items_->index(0, 0),
                                     items_->index(items_->DisplayCount() - 1, items_->ColumnCount() - 1));
            selectionModel()->select(all, QItemSelectionModel::Select);
        }
        return;
    }
    if (!IndexOf(row, 0).isValid()) return;
    selectionModel()->select(IndexOf(row, 0), (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                  QItemSelectionModel::Rows);
}

void CTableListCtrl::SetFocusCell(int column, bool redraw) {
    GRID_UI_THREAD();
    const bool moved = focus_cell_ != column;
    focus_cell_ = column;
    const int row = GetFocusRow();
    if (redraw && row != -1) viewport()->update(GetItemRect(row));
    if (moved) AnnounceFocusCell(row, column);
}

int CTableListCtrl::CellHitTest(const QPoint& point, int& row, int& column, std::uint32_t* flags) const {
    GRID_UI_THREAD();
    column = header()->logicalIndexAt(point.x());
    const QModelIndex index = indexAt(point);
    row = index.isValid() ? RowOf(index) : -1;
    std::uint32_t hit = LVHT_NOWHERE;
    if (row != -1 && column != -1) {
        QRect icon;
        QRect label;
        if (GetCellRect(row, column, LVIR_ICON, icon) && icon.contains(point))
            hit = LVHT_ONITEMICON;
        else if (column == 0 && (ex_style_ & LVS_EX_CHECKBOXES) && GetCellRect(row, 0, LVIR_LABEL, label) &&
                 point.x() < label.left())
            hit = LVHT_ONITEMSTATEICON;
        else
            hit = LVHT_ONITEMLABEL;
    } else {
        row = -1;
    }
    if (flags) *flags = hit;
    return row;
}

bool CTableListCtrl::GetCellRect(int row, int column, int code, QRect& rect) const {
    GRID_UI_THREAD();
    if (!items_->IsRow(row) || !items_->IsColumn(column)) return false;
    const QRect rowRect = GetItemRect(row);
    if (rowRect.isNull()) return false;
    const QRect bounds(ColumnLeft(column), rowRect.top(), GetColumnWidth(column), rowRect.height());
    const bool checkBoxes = column == 0 && (ex_style_ & LVS_EX_CHECKBOXES);
    const int stateWidth = checkBoxes ? kStateBoxWidth + 2 : 0;
    const int iconWidth = small_images_ ? small_images_->GetImageSize().width() : 16;
    const bool showsImage = (column == 0 || (ex_style_ & LVS_EX_SUBITEMIMAGES)) && items_->Image(row, column) != -1;

    switch (code) {
        case LVIR_BOUNDS:
            rect = bounds;
            return true;
        case LVIR_ICON:
            if (column > 0 && !(ex_style_ & LVS_EX_SUBITEMIMAGES)) return false;
            if (items_->Image(row, column) == -1) return false;
            rect = QRect(bounds.left() + stateWidth + 2, bounds.top(), iconWidth, bounds.height());
            return true;
        case LVIR_LABEL: {
            if (column == 0 && !checkBoxes && !small_images_) {
                rect = bounds;
                return true;
            }
            int left = bounds.left() + stateWidth;
            // The label starts after the image, or after room for one in column 0.
            if (small_images_ && (showsImage || column == 0)) left += 2 + iconWidth;
            rect = QRect(QPoint(std::min(left, bounds.right() + 1), bounds.top()), bounds.bottomRight());
            return true;
        }
        default:
            return false;
    }
}

bool CTableListCtrl::IsCellCallback(int row, int column) const {
    GRID_UI_THREAD();
    return (style_ & LVS_OWNERDATA) || items_->IsCallback(row, column);
}
