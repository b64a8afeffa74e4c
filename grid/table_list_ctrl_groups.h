#pragma once

// CTableListCtrlGroups: the grid that pages and windows create. It adds
// groups to CTableListCtrl: the user can group the rows by the texts of a
// column, filter them by a cell's text, sort the groups by a heading click,
// tick or untick every row of a group, collapse a group and switch grouping
// off again, all through context menus. No page groups its grid itself.
//
// The grid draws the group header rows itself. They are not list rows: list
// row i stays row i (the pages' model row i) whatever the grouping shows.

#include "grid/table_list_ctrl.h"

#include <QString>
#include <cstdint>
#include <vector>

class CTableListCtrlGroups : public CTableListCtrl {
    Q_OBJECT
public:
    explicit CTableListCtrlGroups(QWidget* parent = nullptr);
    ~CTableListCtrlGroups() override;

    // The column whose texts formed the groups, or whose filter is active; -1 none.
    int GetGroupColumn() const { return m_GroupColumn; }
    // Order of the last group sort: -1 none (creation order), 0 descending, 1 ascending.
    int GetGroupSortOrder() const { return m_GroupSortOrder; }
    int GetGroupSortMode() const { return m_GroupSortMode; }
    // The text of the active filter group; empty when grouped by a column.
    QString GetGroupFilterText() const { return m_GroupFilterText; }

private:
    int m_GroupColumn = -1;
    int m_GroupSortOrder = -1;
    // 0: a heading click regroups by the clicked column and sorts the groups;
    // otherwise a click on another column sorts the rows inside the groups.
    int m_GroupSortMode = 2;
    QString m_GroupFilterText;
};
