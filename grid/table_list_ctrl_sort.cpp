// CTableListCtrl: sorting the rows by a column's trait after a heading click,
// the heading arrow, and the row reordering that sorting and row moves share.

#include "grid/table_list_ctrl.h"

#include "grid/column_trait.h"
#include "grid/grid_item_store.h"
#include "grid/table_list_ctrl_internal.h"

#include <QApplication>
#include <QHeaderView>
#include <algorithm>
#include <numeric>

using namespace grid;
using namespace grid::detail;

namespace {

// Sort keys are read as the list's fixed buffers hold them.
constexpr int kSortTextLength = 255;

}  // namespace

grid::detail::WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

grid::detail::WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

bool CTableListCtrl::OnColumnClick(int column) {
    GRID_UI_THREAD();
    setFocus(Qt::MouseFocusReason);
    CColumnTrait* trait = GetColumnTrait(column);
    if (!trait || !trait->column_state_.Sortable) return false;
    if (column == last_sort_column_) {
        sort_ascending_ = !sort_ascending_;
    } else {
        last_sort_column_ = column;
        sort_ascending_ = true;
    }
    if (SortColumn(last_sort_column_, sort_ascending_)) SetSortArrow(last_sort_column_, sort_ascending_);
    return false;
}

bool CTableListCtrl::SortRowsBy(const std::function<int(int, int)>& compare) {
    std::vector<int> order(static_cast<size_t>(items_->RowCount()));
    std::iota(order.begin(), order.end(), 0);
    // Equal rows keep their order.
    std::stable_sort(order.begin(), order.end(), [&compare](int a, int b) { return compare(a, b) < 0; });
    return items_->PermuteRows(order);
}

bool CTableListCtrl::SortColumn(int column, bool ascending) {
    GRID_UI_THREAD();
    if (style_ & LVS_OWNERDATA) return true;  // the owner sorts
    if (items_->RowCount() == 0) return true;
    CColumnTrait* trait = GetColumnTrait(column);
    if (!trait) return false;
    const WaitCursor wait;
    // Each row's item of the column, read once.
    std::vector<ListItemRecord> items(static_cast<size_t>(items_->RowCount()));
    for (int row = 0; row < items_->RowCount(); ++row) {
        ListItemRecord& item = items[static_cast<size_t>(row)];
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = row;
        item.iSubItem = column;
        QString text = items_->Text(row, column);
        int image = items_->Image(row, column);
        if (IsCellCallback(row, column)) FillDisplayInfo(row, column, LVIF_TEXT | LVIF_IMAGE, text, image);
        item.pszText = text.left(kSortTextLength);
        item.iImage = image;
        item.lParam = items_->Data(row);
    }
    SortRowsBy([&](int a, int b) {
        return trait->OnSortRows(items[static_cast<size_t>(a)], items[static_cast<size_t>(b)], ascending);
    });
    viewport()->update();
    return true;
}

void CTableListCtrl::SetSortArrow(int column, bool ascending) {
    GRID_UI_THREAD();
    sort_arrow_column_ = items_->IsColumn(column) ? column : -1;
    sort_arrow_ascending_ = ascending;
    QHeaderView* head = header();
    if (sort_arrow_column_ == -1) {
        head->setSortIndicatorShown(false);
        return;
    }
    head->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    head->setSortIndicatorShown(true);
}

// ---- moving the selected rows -------------------------------------------------------------

bool CTableListCtrl::MoveSelectedRows(int dropRow) {
    GRID_UI_THREAD();
    if (style_ & LVS_OWNERDATA) return false;
    const int count = items_->RowCount();
    std::vector<bool> selected(static_cast<size_t>(count));
    int selectedCount = 0;
    int firstSelected = -1;
    for (int row = 0; row < count; ++row) {
        selected[static_cast<size_t>(row)] = IsRowSelected(row);
        if (!selected[static_cast<size_t>(row)]) continue;
        if (firstSelected == -1) firstSelected = row;
        ++selectedCount;
    }
    if (selectedCount == 0) return false;
    if (selectedCount == 1 && firstSelected == dropRow) return false;
    const int d = dropRow == -1 ? count : dropRow;
    bool someBelow = false;
    for (int row = d + 1; row < count; ++row) someBelow = someBelow || selected[static_cast<size_t>(row)];
    const bool after = selectedCount > 1 && firstSelected < d && someBelow;

    const WaitCursor wait;
    SortRowsBy([&](int a, int b) {
        const bool sa = selected[static_cast<size_t>(a)];
        const bool sb = selected[static_cast<size_t>(b)];
        if (sa == sb) return a - b;
        if (sa) {
            if (b != d) return d >= b ? 1 : -1;
            return (after || a < d) ? 1 : -1;
        }
        if (a == d) return (after || d >= b) ? -1 : 1;
        return d >= a ? -1 : 1;
    });
    viewport()->update();
    return true;
}
