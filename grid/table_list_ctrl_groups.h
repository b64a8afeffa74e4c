#pragma once

// CTableListCtrlGroups: the grid that pages and windows create. It adds
// groups to CTableListCtrl: the user can group the rows by the texts of a
// column, filter them by a cell's text, sort the groups by a heading click,
// tick or untick every row of a group, collapse a group and switch grouping
// off again, all through context menus. No page groups its grid itself.
//
// The grid draws the group header rows itself. They are not list rows: list
// row i stays row i (the pages' model row i) whatever the grouping shows.
// Groups have ids 1, 2, 3 ... ; a row of group I_GROUPIDNONE (-2) is not
// shown while group view is on.

#include "grid/table_list_ctrl.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class CTableListCtrlGroups : public CTableListCtrl {
    Q_OBJECT
public:
    explicit CTableListCtrlGroups(QWidget* parent = nullptr);
    ~CTableListCtrlGroups() override;

    // The column whose texts formed the groups, or whose filter is active; -1 none.
    int GetGroupColumn() const { return group_column_; }
    // Order of the last group sort: -1 none (creation order), 0 descending, 1 ascending.
    int GetGroupSortOrder() const { return group_sort_order_; }
    int GetGroupSortMode() const { return group_sort_mode_; }
    // The text of the active filter group; empty when grouped by a column.
    QString GetGroupFilterText() const { return group_filter_text_; }

    // ---- group view ----------------------------------------------------------------
    bool IsGroupViewEnabled() const;
    void EnableGroupView(bool enable);
    // Removes every group (the grouping state is reset first).
    void RemoveAllGroups();

    // ---- groups (groups/groups_core.cpp) ------------------------------------------
    // The index the group got, or -1.
    virtual int InsertGroupHeader(int index, int groupId, const QString& header, std::uint32_t state = 0,
                                  int align = 0);
    virtual QString GetGroupHeader(int groupId);
    virtual int GetRowGroupId(int row);
    virtual bool SetRowGroupId(int row, int groupId);
    // The group whose header lies under a client point; -1 none.
    virtual int GroupHitTest(const QPoint& point);
    // Puts one row into the current grouping; its group or -1.
    virtual int FixRowGroup(int row);
    virtual bool GetGroupIds(std::vector<int>& ids);
    virtual bool GroupByColumn(int column);
    virtual bool DeleteGroup(int groupId);
    virtual bool FilterGroupByColumn(int column, const QString& filterText, const QString& groupHeader);
    virtual bool IsGroupStateSupported();
    // Whether the system's groups have states (collapsible groups, group
    // rectangles): always here, whether group view is on or not.
    static constexpr bool SystemHasGroupStates() { return true; }
    virtual void CheckEntireGroup(int groupId, bool check);
    virtual void SetGroupSortMode(int mode);
    virtual bool HasGroupState(int groupId, std::uint32_t state);
    virtual bool SetGroupState(int groupId, std::uint32_t state);
    virtual bool CollapseAllGroups();
    virtual bool ExpandAllGroups();
    // Texts kept with a group (this grid draws the header text only).
    virtual bool SetGroupFooter(int groupId, const QString& footer, int align = 0);
    virtual bool SetGroupTask(int groupId, const QString& task);
    virtual bool SetGroupSubtitle(int groupId, const QString& subtitle);
    virtual bool SetGroupTitleImage(int groupId, int image, const QString& topDescription,
                                    const QString& bottomDescription);
    virtual bool OnDisplayCellGroup(int row, int column, int& groupId);
    // The cell's text and the filter text match, blanks around either ignored.
    virtual bool OnRowFilterMatch(int row, int column, const QString& text);
    virtual bool OnGetEmptyMarkup(QString& text);

    // ---- sorting and moving (groups/groups_sort.cpp) -----------------------------------
    bool SortColumn(int column, bool ascending) override;
    bool OnDropSelf(const QMimeData* data, Qt::DropAction action, QPoint point) override;
    // Here the argument is a group id: the selected rows move into that group.
    bool MoveSelectedRows(int groupId) override;

    // ---- menus (groups/groups_menus.cpp) ---------------------------------------------------
    void OnContextMenu(QWidget* window, QPoint point) override;
    virtual void OnContextMenuGroup(QWidget* window, QPoint point, int groupId);
    void OnContextMenuGrid(QWidget* window, QPoint point) override;
    void OnContextMenuHeader(QWidget* window, QPoint point, int column) override;
    void OnContextMenuCell(QWidget* window, QPoint point, int row, int column) override;

    // The texts the group header rows show beyond the header text.
    struct GroupTexts {
        QString footer;
        int footerAlign = 0;
        QString task;
        QString subtitle;
        int titleImage = -1;
        QString topDescription;
        QString bottomDescription;
    };
    const GroupTexts* GetGroupTexts(int groupId) const;

protected:
    void OnHeaderEndDrag(int column, int oldPosition, int& newPosition) override;
    void OnDestroy() override;
    void OnLButtonDown(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The grouping state goes, then the groups.
    virtual void HandleRemoveAllGroups();

private:
    void DrawGroupHeader(QPainter* painter, const QRect& rect, int groupId) const;
    // "取消分组": the groups go, the scroll position stays.
    void DisableGrouping();

    int group_column_ = -1;
    int group_sort_order_ = -1;
    // 0: a heading click regroups by the clicked column and sorts the groups;
    // otherwise a click on another column sorts the rows inside the groups.
    int group_sort_mode_ = 2;
    QString group_filter_text_;
    std::map<int, GroupTexts> group_texts_;
    bool groups_destroyed_ = false;
};
