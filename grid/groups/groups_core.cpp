// CTableListCtrlGroups: the groups themselves (headers, ids, states, the rows
// in each group), grouping by a column, filtering by a cell's text, and the
// drawing and clicking of the group header rows.

#include "grid/grid_item_store.h"
#include "grid/table_list_ctrl_groups.h"
#include "grid/table_list_ctrl_internal.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

using namespace grid;
using namespace grid::detail;

namespace {
// Longest empty-list markup text the list takes.
constexpr int kMaxMarkupLength = 2083;
}  // namespace

CTableListCtrlGroups::CTableListCtrlGroups(QWidget* parent) : CTableListCtrl(parent) {}

CTableListCtrlGroups::~CTableListCtrlGroups() { CTableListCtrlGroups::OnDestroy(); }

void CTableListCtrlGroups::OnDestroy() {
    if (!groups_destroyed_) {
        groups_destroyed_ = true;
        group_column_ = -1;
        group_sort_order_ = -1;
        group_filter_text_.clear();
    }
    CTableListCtrl::OnDestroy();
}

// ---- group view -------------------------------------------------------------------------

bool CTableListCtrlGroups::IsGroupViewEnabled() const { return Items().GroupView(); }

void CTableListCtrlGroups::EnableGroupView(bool enable) {
    GRID_UI_THREAD();
    Items().SetGroupView(enable);
    viewport()->update();
}

void CTableListCtrlGroups::RemoveAllGroups() {
    GRID_UI_THREAD();
    HandleRemoveAllGroups();
}

void CTableListCtrlGroups::HandleRemoveAllGroups() {
    group_column_ = -1;
    group_sort_order_ = -1;
    group_filter_text_.clear();
    group_texts_.clear();
    Items().RemoveAllGroups();
}

void CTableListCtrlGroups::DisableGrouping() {
    const int position = verticalScrollBar()->value();
    RemoveAllGroups();
    EnableGroupView(false);
    verticalScrollBar()->setValue(position);
}

// ---- groups --------------------------------------------------------------------------------

int CTableListCtrlGroups::InsertGroupHeader(int index, int groupId, const QString& header, std::uint32_t state,
                                            int align) {
    GRID_UI_THREAD();
    GridItemStore::Group group;
    group.id = groupId;
    group.header = header;
    group.state = state;
    group.align = align;
    return Items().InsertGroup(index, group);
}

QString CTableListCtrlGroups::GetGroupHeader(int groupId) {
    const GridItemStore::Group* group = Items().FindGroup(groupId);
    return group ? group->header : QString();
}

int CTableListCtrlGroups::GetRowGroupId(int row) { return Items().RowGroup(row); }

bool CTableListCtrlGroups::SetRowGroupId(int row, int groupId) { return Items().SetRowGroup(row, groupId); }

int CTableListCtrlGroups::GroupHitTest(const QPoint& point) {
    if (!IsGroupViewEnabled()) return -1;
    int row = -1;
    int column = -1;
    if (CellHitTest(point, row, column) != -1) return -1;
    // Any shown column finds the display row at the point's height.
    const int first = GetFirstVisibleColumn();
    if (first < 0) return -1;
    const QModelIndex index = indexAt(QPoint(header()->sectionViewportPosition(first) + 1, point.y()));
    if (!index.isValid()) return -1;
    const int id = Items().HeaderGroupAt(index.row());
    return id != 0 ? id : -1;
}

bool CTableListCtrlGroups::GetGroupIds(std::vector<int>& ids) {
    if (!IsGroupViewEnabled()) return false;
    for (const GridItemStore::Group& group : Items().Groups()) ids.push_back(group.id);
    return true;
}

bool CTableListCtrlGroups::GroupByColumn(int column) {
    GRID_UI_THREAD();
    const WaitCursor wait;
    group_column_ = -1;
    group_sort_order_ = -1;
    group_filter_text_.clear();
    SetSortArrow(-1, false);

    GridItemStore& items = Items();
    items.BeginBatch();
    RemoveAllGroups();
    EnableGroupView(GetItemCount() > 0);
    if (!IsGroupViewEnabled()) {
        items.EndBatch();
        viewport()->update();
        return false;
    }
    // One group per distinct text, in order of first appearance.
    std::map<QString, int> idOfText;
    const std::uint32_t state = IsGroupStateSupported() ? LVGS_COLLAPSIBLE : 0;
    for (int row = 0; row < GetItemCount(); ++row) {
        const QString text = GetItemText(row, column);
        auto found = idOfText.find(text);
        if (found == idOfText.end()) {
            const int id = static_cast<int>(idOfText.size()) + 1;
            found = idOfText.emplace(text, id).first;
            InsertGroupHeader(id - 1, id, text, state, 0);
        }
        SetRowGroupId(row, found->second);
    }
    group_column_ = column;
    items.EndBatch();
    viewport()->update();
    return true;
}

bool CTableListCtrlGroups::FilterGroupByColumn(int column, const QString& filterText, const QString& groupHeader) {
    GRID_UI_THREAD();
    GridItemStore& items = Items();
    const bool wasOn = IsGroupViewEnabled();
    items.BeginBatch();
    EnableGroupView(true);
    // A new id above every live one: a deleted group's number is not reused,
    // so the new group never merges with an existing one.
    int highest = 0;
    for (const GridItemStore::Group& group : items.Groups()) highest = std::max(highest, group.id);
    const int filterId = highest + 1;
    const int index = static_cast<int>(items.Groups().size());
    InsertGroupHeader(index, filterId, groupHeader, 0, 0);
    bool matched = false;
    for (int row = 0; row < GetItemCount(); ++row) {
        // In group view only rows still shown in a group take part.
        if (wasOn && GetRowGroupId(row) <= 0) continue;
        if (OnRowFilterMatch(row, column, filterText)) {
            SetRowGroupId(row, filterId);
            matched = true;
        } else {
            SetRowGroupId(row, I_GROUPIDNONE);
        }
    }
    if (column != group_column_) group_sort_order_ = -1;
    group_column_ = column;
    group_filter_text_ = filterText;
    items.EndBatch();
    viewport()->update();
    return IsGroupViewEnabled() && matched;
}

bool CTableListCtrlGroups::OnRowFilterMatch(int row, int column, const QString& text) {
    return GetItemText(row, column).trimmed() == text.trimmed();
}

int CTableListCtrlGroups::FixRowGroup(int row) {
    GRID_UI_THREAD();
    if (!IsGroupViewEnabled() || row < 0 || row >= GetItemCount()) return -1;
    if (group_column_ == -1) {
        if (GetItemCount() <= 1) EnableGroupView(false);
        return -1;
    }
    const QString text = GetItemText(row, group_column_);
    int groupId = -1;
    if (group_filter_text_.isEmpty()) {
        for (const GridItemStore::Group& group : Items().Groups())
            if (group.header == text) groupId = group.id;
    } else {
        if (!OnRowFilterMatch(row, group_column_, group_filter_text_)) {
            SetRowGroupId(row, I_GROUPIDNONE);
            return -1;
        }
        if (!Items().Groups().empty()) groupId = Items().Groups().back().id;
    }
    if (groupId == -1) {
        int highest = 0;
        for (const GridItemStore::Group& group : Items().Groups()) highest = std::max(highest, group.id);
        groupId = highest + 1;
        const std::uint32_t state = IsGroupStateSupported() ? LVGS_COLLAPSIBLE : 0;
        InsertGroupHeader(static_cast<int>(Items().Groups().size()), groupId, text, state, 0);
    }
    SetRowGroupId(row, groupId);
    return groupId;
}

bool CTableListCtrlGroups::DeleteGroup(int groupId) {
    GRID_UI_THREAD();
    Items().BeginBatch();
    for (int row = GetItemCount() - 1; row >= 0; --row)
        if (GetRowGroupId(row) == groupId) DeleteItem(row);
    group_texts_.erase(groupId);
    const bool removed = Items().RemoveGroup(groupId);
    Items().EndBatch();
    return removed;
}

// Group states exist wherever group view does.
bool CTableListCtrlGroups::IsGroupStateSupported() { return IsGroupViewEnabled(); }

void CTableListCtrlGroups::CheckEntireGroup(int groupId, bool check) {
    GRID_UI_THREAD();
    if (!(GetExtendedStyle() & LVS_EX_CHECKBOXES)) return;
    for (int row = 0; row < GetItemCount(); ++row)
        if (GetRowGroupId(row) == groupId) SetCheck(row, check);
    viewport()->update();
}

void CTableListCtrlGroups::SetGroupSortMode(int mode) { group_sort_mode_ = mode; }

bool CTableListCtrlGroups::HasGroupState(int groupId, std::uint32_t state) {
    const GridItemStore::Group* group = Items().FindGroup(groupId);
    if (!group) return false;
    return (group->state & state) == state;
}

bool CTableListCtrlGroups::SetGroupState(int groupId, std::uint32_t state) {
    GRID_UI_THREAD();
    if (!IsGroupStateSupported()) return false;
    const GridItemStore::Group* group = Items().FindGroup(groupId);
    if (!group) return false;
    if (group->state & LVGS_COLLAPSIBLE) state |= LVGS_COLLAPSIBLE;
    const bool done = Items().SetGroupState(groupId, state);
    viewport()->update();
    return done;
}

bool CTableListCtrlGroups::CollapseAllGroups() {
    if (!IsGroupStateSupported()) return false;
    Items().BeginBatch();
    std::vector<int> ids;
    GetGroupIds(ids);
    for (int id : ids)
        if (!HasGroupState(id, LVGS_COLLAPSED)) SetGroupState(id, LVGS_COLLAPSED);
    Items().EndBatch();
    return true;
}

bool CTableListCtrlGroups::ExpandAllGroups() {
    if (!IsGroupStateSupported()) return false;
    Items().BeginBatch();
    std::vector<int> ids;
    GetGroupIds(ids);
    for (int id : ids)
        if (HasGroupState(id, LVGS_COLLAPSED)) SetGroupState(id, LVGS_NORMAL);
    Items().EndBatch();
    return true;
}

bool CTableListCtrlGroups::SetGroupFooter(int groupId, const QString& footer, int align) {
    if (!IsGroupStateSupported() || !Items().FindGroup(groupId)) return false;
    group_texts_[groupId].footer = footer;
    group_texts_[groupId].footerAlign = align;
    return true;
}

bool CTableListCtrlGroups::SetGroupTask(int groupId, const QString& task) {
    if (!IsGroupStateSupported() || !Items().FindGroup(groupId)) return false;
    group_texts_[groupId].task = task;
    return true;
}

bool CTableListCtrlGroups::SetGroupSubtitle(int groupId, const QString& subtitle) {
    if (!IsGroupStateSupported() || !Items().FindGroup(groupId)) return false;
    group_texts_[groupId].subtitle = subtitle;
    return true;
}

bool CTableListCtrlGroups::SetGroupTitleImage(int groupId, int image, const QString& topDescription,
                                              const QString& bottomDescription) {
    if (!IsGroupStateSupported() || !Items().FindGroup(groupId)) return false;
    GroupTexts& texts = group_texts_[groupId];
    texts.titleImage = image;
    if (!topDescription.isEmpty()) texts.topDescription = topDescription;
    if (!bottomDescription.isEmpty()) texts.bottomDescription = bottomDescription;
    return true;
}

const CTableListCtrlGroups::GroupTexts* CTableListCtrlGroups::GetGroupTexts(int groupId) const {
    const auto found = group_texts_.find(groupId);
    return found == group_texts_.end() ? nullptr : &found->second;
}

bool CTableListCtrlGroups::OnDisplayCellGroup(int, int, int&) { return false; }

bool CTableListCtrlGroups::OnGetEmptyMarkup(QString& text) {
    if (GetEmptyMarkupText().isEmpty()) return false;
    text = GetEmptyMarkupText().left(kMaxMarkupLength);
    return true;
}

// ---- header reorder ------------------------------------------------------------------------------

void CTableListCtrlGroups::OnHeaderEndDrag(int column, int oldPosition, int& newPosition) {
    if (oldPosition != newPosition) {
        group_column_ = -1;
        group_sort_order_ = -1;
    }
    CTableListCtrl::OnHeaderEndDrag(column, oldPosition, newPosition);
}

// ---- group header rows ---------------------------------------------------------------------------

void CTableListCtrlGroups::OnLButtonDown(QMouseEvent* event) {
    const int groupId = GroupHitTest(event->position().toPoint());
    if (groupId == -1) {
        CTableListCtrl::OnLButtonDown(event);
        return;
    }
    // A click on a group's header collapses or expands a collapsible group.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    if (HasGroupState(groupId, LVGS_COLLAPSIBLE))
        SetGroupState(groupId, HasGroupState(groupId, LVGS_COLLAPSED) ? LVGS_NORMAL : LVGS_COLLAPSED);
}

void CTableListCtrlGroups::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const int groupId = index.isValid() ? Items().HeaderGroupAt(index.row()) : 0;
    if (groupId == 0) {
        CTableListCtrl::drawRow(painter, option, index);
        return;
    }
    DrawGroupHeader(painter, QRect(0, option.rect.top(), viewport()->width(), option.rect.height()), groupId);
}

void CTableListCtrlGroups::DrawGroupHeader(QPainter* painter, const QRect& rect, int groupId) const {
    const GridItemStore::Group* group = Items().FindGroup(groupId);
    if (!group) return;
    const QPalette& pal = palette();
    painter->save();
    painter->fillRect(rect, pal.color(QPalette::Base));
    QFont bold = GetCellFont();
    bold.setBold(true);
    painter->setFont(bold);
    const QColor ink = grid::ToQColor(grid::Rgb(30, 57, 145));
    int x = rect.left() + 6;
    if (group->state & LVGS_COLLAPSIBLE) {
        // A small triangle: pointing down while expanded, right while collapsed.
        const int size = std::max(4, rect.height() / 4);
        const QPoint centre(x + size, rect.center().y());
        QPolygon arrow;
        if (group->state & LVGS_COLLAPSED)
            arrow << QPoint(centre.x() - size / 2, centre.y() - size) << QPoint(centre.x() + size / 2, centre.y())
                  << QPoint(centre.x() - size / 2, centre.y() + size);
        else
            arrow << QPoint(centre.x() - size, centre.y() - size / 2)
                  << QPoint(centre.x() + size, centre.y() - size / 2) << QPoint(centre.x(), centre.y() + size / 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawPolygon(arrow);
        x += 3 * size;
    }
    painter->setPen(ink);
    const QRect textRect(x, rect.top(), std::max(0, rect.right() - x), rect.height());
    const int flags = group->align == 2 ? Qt::AlignHCenter : (group->align == 1 ? Qt::AlignRight : Qt::AlignLeft);
    QRect used;
    painter->drawText(textRect, flags | Qt::AlignVCenter | Qt::TextSingleLine, group->header, &used);
    // A rule from the text to the right edge.
    const int lineY = rect.center().y();
    const int lineStart = used.isValid() ? used.right() + 8 : x;
    if (lineStart < rect.right() - 4) {
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(lineStart, lineY, rect.right() - 4, lineY);
    }
    painter->restore();
}
