// CTableListCtrlGroups: the context menus that group, filter, tick a group
// and switch grouping off.

#include "grid/grid_item_store.h"
#include "grid/table_list_ctrl_groups.h"
#include "grid/table_list_ctrl_internal.h"

#include <QHeaderView>
#include <QMenu>

using namespace grid;
using namespace grid::detail;

void CTableListCtrlGroups::OnContextMenu(QWidget* window, QPoint point) {
    if (IsGroupViewEnabled() && window != header() && window != header()->viewport() && point != QPoint(-1, -1)) {
        const int groupId = GroupHitTest(viewport()->mapFromGlobal(point));
        if (groupId != -1) {
            setFocus(Qt::OtherFocusReason);
            OnContextMenuGroup(window, point, groupId);
            return;
        }
    }
    CTableListCtrl::OnContextMenu(window, point);
}

void CTableListCtrlGroups::OnContextMenuGroup(QWidget*, QPoint point, int groupId) {
    auto* menu = new QMenu(this);
    const QString heading = GetGroupHeader(groupId);
    if (GetExtendedStyle() & LVS_EX_CHECKBOXES) {
        AddMenuItem(*menu, 3, QStringLiteral("Check group: ") + heading);
        AddMenuItem(*menu, 4, QStringLiteral("Uncheck group: ") + heading);
    }
    if (IsGroupStateSupported()) {
        if (!menu->actions().isEmpty()) menu->addSeparator();
        AddMenuItem(*menu, 7, QStringLiteral("Disable grouping"));
    }
    TrackMenu(menu, point, [this, groupId](int chosen) {
        switch (chosen) {
            case 3:
                CheckEntireGroup(groupId, true);
                break;
            case 4:
                CheckEntireGroup(groupId, false);
                break;
            case 7:
                RemoveAllGroups();
                EnableGroupView(false);
                break;
            default:
                break;
        }
    });
}

void CTableListCtrlGroups::OnContextMenuGrid(QWidget*, QPoint point) {
    // Offered wherever the system has group states, with grouping on or off.
    if (!SystemHasGroupStates()) return;
    auto* menu = new QMenu(this);
    AddMenuItem(*menu, 3, QStringLiteral("Disable grouping"));
    TrackMenu(menu, point, [this](int chosen) {
        if (chosen != 3) return;
        RemoveAllGroups();
        EnableGroupView(false);
    });
}

void CTableListCtrlGroups::OnContextMenuHeader(QWidget*, QPoint point, int column) {
    auto* menu = new QMenu(this);
    if (column != -1) AddMenuItem(*menu, 3, QStringLiteral(u"用Group by: ") + GetColumnHeading(column));
    if (IsGroupViewEnabled()) AddMenuItem(*menu, 4, QStringLiteral(u"取消分组"));
    ColumnMenuIds ids;
    ids.editor = 1;
    ids.picker = 2;
    ids.reset = 5;
    ids.columnBase = 6;
    ids.profileBase = 7;
    QStringList profiles;
    AppendColumnMenu(*menu, column, ids, profiles);
    TrackMenu(menu, point, [this, column, ids, profiles](int chosen) {
        if (chosen == 3 && column != -1) {
            const WaitCursor wait;
            GroupByColumn(column);
        } else if (chosen == 4) {
            DisableGrouping();
        } else {
            RunColumnMenuChoice(chosen, column, ids, profiles);
        }
    });
}

void CTableListCtrlGroups::OnContextMenuCell(QWidget*, QPoint point, int row, int column) {
    if (row < 0 || column < 0) return;
    const QString text = GetItemText(row, column).trimmed();
    if (text.isEmpty()) return;
    auto* menu = new QMenu(this);
    AddMenuItem(*menu, 1, QStringLiteral("Filter by '") + text + QLatin1Char('\''));
    if (IsGroupViewEnabled()) AddMenuItem(*menu, 4, QStringLiteral("Disable grouping"));
    TrackMenu(menu, point, [this, column, text](int chosen) {
        if (chosen == 1) {
            const WaitCursor wait;
            FilterGroupByColumn(column, text, QStringLiteral("Filter: ") + text);
        } else if (chosen == 4) {
            DisableGrouping();
        }
    });
}
