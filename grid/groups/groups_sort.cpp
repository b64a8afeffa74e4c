// CTableListCtrlGroups: a heading click sorts the groups by their header
// texts (on the grouping column) or the rows inside the groups (on another
// column); a drop of the grid's own rows moves them into a group.

#include "grid/column_trait.h"
#include "grid/grid_item_store.h"
#include "grid/table_list_ctrl_groups.h"
#include "grid/table_list_ctrl_internal.h"

#include <algorithm>

using namespace grid;
using namespace grid::detail;

bool CTableListCtrlGroups::SortColumn(int column, bool ascending) {
    GRID_UI_THREAD();
    const WaitCursor wait;
    if (!IsGroupViewEnabled()) return CTableListCtrl::SortColumn(column, ascending);
    if (group_column_ != -1 && group_column_ != column && group_sort_mode_ != 0)
        return CTableListCtrl::SortColumn(column, ascending);  // rows sort inside their groups

    if (column != group_column_) GroupByColumn(column);
    std::vector<int> ids;
    if (!GetGroupIds(ids)) return false;
    CColumnTrait* trait = GetColumnTrait(column);
    if (!trait) return false;
    // The header texts, collected once.
    std::map<int, ListItemRecord> headers;
    for (int id : ids) {
        ListItemRecord& item = headers[id];
        item.mask = LVIF_TEXT;
        item.iSubItem = column;
        item.pszText = GetGroupHeader(id);
    }
    std::stable_sort(ids.begin(), ids.end(),
                     [&](int a, int b) { return trait->OnSortRows(headers[a], headers[b], ascending) < 0; });
    Items().SetGroupOrder(ids);
    group_sort_order_ = ascending ? 1 : 0;
    viewport()->update();
    return true;
}

bool CTableListCtrlGroups::MoveSelectedRows(int groupId) {
    GRID_UI_THREAD();
    if ((GetStyle() & LVS_OWNERDATA) || groupId == -1) return false;
    bool moved = false;
    Items().BeginBatch();
    for (int row = 0; row < GetItemCount(); ++row) {
        if (!IsRowSelected(row) || GetRowGroupId(row) == groupId) continue;
        SetRowGroupId(row, groupId);
        moved = true;
    }
    Items().EndBatch();
    return moved;
}

bool CTableListCtrlGroups::OnDropSelf(const QMimeData*, Qt::DropAction, QPoint point) {
    int row = -1;
    int column = -1;
    CellHitTest(point, row, column);
    auto moveToRow = [&]() {
        if (!CTableListCtrl::MoveSelectedRows(row)) return false;
        if (row >= 0) {
            EnsureVisible(row, false);
            SetFocusRow(row);
        }
        return true;
    };
    if (!IsGroupViewEnabled()) return moveToRow();
    if (GetStyle() & LVS_OWNERDATA) return false;
    const int groupId = row != -1 ? GetRowGroupId(row) : GroupHitTest(point);
    if (groupId == -1) return false;
    if (MoveSelectedRows(groupId)) {
        if (row >= 0) {
            EnsureVisible(row, false);
            SetFocusRow(row);
        }
        return true;
    }
    for (int r = 0; r < GetItemCount(); ++r)
        if (IsRowSelected(r) && GetRowGroupId(r) != groupId) return false;
    return moveToRow();
}
