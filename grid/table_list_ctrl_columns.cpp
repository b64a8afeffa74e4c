// CTableListCtrl: columns as the list keeps them (insertion, widths, order),
// their visibility and size rules, and the header's resize, drag and
// divider rules.

#include "grid/table_list_ctrl.h"

#include "grid/column_trait.h"
#include "grid/column_trait_text.h"
#include "grid/grid_item_store.h"
#include "grid/image_list.h"
#include "grid/table_list_ctrl_internal.h"

#include <QHeaderView>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

using namespace grid;
using namespace grid::detail;

// ---- columns (the list's own) --------------------------------------------------------

int CTableListCtrl::InsertColumn(int position, const QString& heading, int format, int width, int subItem) {
    GRID_UI_THREAD();
    return HandleInsertColumn(position, heading, format, width, subItem);
}

int CTableListCtrl::HandleInsertColumn(int position, const QString& heading, int format, int width, int subItem) {
    if (position < 0) return -1;
    const int column = std::min(position, items_->ColumnCount());
    GridItemStore::Column info;
    info.heading = heading;
    info.format = format;
    info.subItem = subItem >= 0 ? subItem : column;
    if (!items_->InsertColumnAt(column, info)) return -1;
    in_header_change_ = true;
    ApplyColumnWidth(column, width >= 0 ? width : header()->defaultSectionSize());
    in_header_change_ = false;
    // A column inserted without a trait gets a text trait.
    if (static_cast<int>(column_trait_array_.size()) < items_->ColumnCount())
        StoreColumnTrait(column, std::make_unique<CColumnTraitText>());
    return column;
}

bool CTableListCtrl::DeleteColumn(int column) {
    GRID_UI_THREAD();
    return HandleDeleteColumn(column);
}

bool CTableListCtrl::HandleDeleteColumn(int column) {
    if (!items_->RemoveColumnAt(column)) return false;
    DeleteColumnTrait(column);
    return true;
}

bool CTableListCtrl::SetColumnWidth(int column, int width) {
    GRID_UI_THREAD();
    if (!items_->IsColumn(column)) return false;
    if (!OnSetColumnWidth(column, width)) return false;
    int size = width;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        size = ContentWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
    if (size < 0) return false;
    OnHeaderItemChanging(column, size);
    in_header_change_ = true;
    ApplyColumnWidth(column, size);
    in_header_change_ = false;
    return true;
}

bool CTableListCtrl::OnSetColumnWidth(int column, int width) {
    if (!IsColumnResizable(column)) return false;
    if (!IsColumnVisible(column) && width != 0) return false;
    SaveStateOnColumnResize();
    return true;
}

void CTableListCtrl::ApplyColumnWidth(int column, int width) {
    // A column of width 0 is a hidden header section: it takes no room and no clicks.
    if (width <= 0) {
        header()->setSectionHidden(column, true);
        return;
    }
    if (header()->isSectionHidden(column)) header()->setSectionHidden(column, false);
    header()->resizeSection(column, width);
}

int CTableListCtrl::GetColumnWidth(int column) const {
    GRID_UI_THREAD();
    if (!items_->IsColumn(column) || header()->isSectionHidden(column)) return 0;
    return header()->sectionSize(column);
}

int CTableListCtrl::ContentWidth(int column, bool includeHeader) const {
    const QFontMetrics metrics(font());
    const int padding = 2 * kTextPadding;
    int width = 0;
    for (int row = 0; row < items_->RowCount(); ++row) {
        int cell = metrics.horizontalAdvance(items_->Text(row, column)) + padding;
        if (small_images_ && items_->Image(row, column) != -1 && (column == 0 || (ex_style_ & LVS_EX_SUBITEMIMAGES)))
            cell += small_images_->GetImageSize().width();
        width = std::max(width, cell);
    }
    if (includeHeader) {
        const QFontMetrics headerMetrics(header()->font());
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
        width = std::max(width, headerMetrics.horizontalAdvance(items_->ColumnInfo(column).heading) + 4 * margin);
    }
    return width;
}

int CTableListCtrl::GetColumnCount() const {
    GRID_UI_THREAD();
    return items_->ColumnCount();
}

int CTableListCtrl::GetColumnData(int column) const {
    GRID_UI_THREAD();
    return items_->IsColumn(column) ? items_->ColumnInfo(column).subItem : -1;
}

int CTableListCtrl::GetColumnOrder(int column) const {
    GRID_UI_THREAD();
    return items_->IsColumn(column) ? header()->visualIndex(column) : -1;
}

QString CTableListCtrl::GetColumnHeading(int column) const {
    GRID_UI_THREAD();
    return items_->IsColumn(column) ? items_->ColumnInfo(column).heading.left(255) : QString();
}

int CTableListCtrl::GetColumnFormat(int column) const {
    GRID_UI_THREAD();
    return items_->IsColumn(column) ? items_->ColumnInfo(column).format : LVCFMT_LEFT;
}

std::vector<int> CTableListCtrl::GetColumnOrderArray() const {
    std::vector<int> order;
    const int count = items_->ColumnCount();
    order.reserve(static_cast<size_t>(count));
    for (int position = 0; position < count; ++position) order.push_back(header()->logicalIndex(position));
    return order;
}

bool CTableListCtrl::SetColumnOrderArray(const std::vector<int>& order) {
    GRID_UI_THREAD();
    if (static_cast<int>(order.size()) != items_->ColumnCount()) return false;
    in_header_move_ = true;
    for (int position = 0; position < static_cast<int>(order.size()); ++position) {
        const int column = order[static_cast<size_t>(position)];
        if (!items_->IsColumn(column)) continue;
        header()->moveSection(header()->visualIndex(column), position);
    }
    in_header_move_ = false;
    viewport()->update();
    return true;
}

int CTableListCtrl::ColumnLeft(int column) const {
    int x = -header()->offset();
    const int position = header()->visualIndex(column);
    for (int p = 0; p < position; ++p) {
        const int other = header()->logicalIndex(p);
        if (!header()->isSectionHidden(other)) x += header()->sectionSize(other);
    }
    return x;
}

// ---- columns and their states -------------------------------------------------------------------------

bool CTableListCtrl::EnsureColumnVisible(int column, bool partialOk) {
    GRID_UI_THREAD();
    if (!items_->IsColumn(column) || header()->isSectionHidden(column)) return false;
    const int clientWidth = viewport()->width();
    const int scroll = horizontalOffset();
    const int left = ColumnLeft(column);
    const int width = GetColumnWidth(column);
    const int right = left + width;
    if (partialOk && right > 0 && left < clientWidth) return true;
    int distance = 0;
    if (width > clientWidth || left < 0)
        distance = left;
    else if (right > clientWidth)
        distance = right - clientWidth;
    if (distance != 0) horizontalScrollBar()->setValue(scroll + distance);
    return true;
}

void CTableListCtrl::SetColumnWidthAuto(int column, bool includeHeader) {
    GRID_UI_THREAD();
    const int code = includeHeader ? LVSCW_AUTOSIZE_USEHEADER : LVSCW_AUTOSIZE;
    if (column == -1) {
        for (int c = 0; c < GetColumnCount(); ++c) SetColumnWidth(c, code);
        return;
    }
    SetColumnWidth(column, code);
}

bool CTableListCtrl::IsColumnVisible(int column) {
    const CColumnTrait* trait = GetColumnTrait(column);
    return trait && trait->column_state_.Visible;
}

bool CTableListCtrl::IsColumnResizable(int column) {
    const CColumnTrait* trait = GetColumnTrait(column);
    return trait && trait->column_state_.Resizable;
}

bool CTableListCtrl::IsColumnAlwaysVisible(int column) {
    const CColumnTrait* trait = GetColumnTrait(column);
    return trait && trait->column_state_.AlwaysVisible;
}

bool CTableListCtrl::IsColumnAlwaysHidden(int column) {
    const CColumnTrait* trait = GetColumnTrait(column);
    return trait && trait->column_state_.AlwaysHidden;
}

int CTableListCtrl::GetFirstVisibleColumn() {
    for (int column : GetColumnOrderArray())
        if (IsColumnVisible(column)) return column;
    return -1;
}

// ---- header rules ------------------------------------------------------------------------------------

bool CTableListCtrl::OnHeaderBeginResize(int column) {
    setFocus(Qt::MouseFocusReason);
    return !(IsColumnVisible(column) && IsColumnResizable(column));
}

void CTableListCtrl::OnHeaderItemChanging(int column, int& width) {
    CColumnTrait* trait = GetColumnTrait(column);
    if (!trait || !trait->column_state_.Visible) return;
    const ColumnState& state = trait->column_state_;
    if (state.MinWidth >= 0 && width < state.MinWidth)
        width = state.MinWidth;
    else if (state.MaxWidth >= 0 && width > state.MaxWidth)
        width = state.MaxWidth;
}

void CTableListCtrl::OnHeaderEndResize(int column, int& width) {
    OnHeaderItemChanging(column, width);
    SaveStateOnColumnResize();
}

void CTableListCtrl::OnHeaderDividerDblClick(int column) {
    setFocus(Qt::MouseFocusReason);
    SetColumnWidthAuto(column, false);
}

bool CTableListCtrl::OnHeaderBeginDrag(int) {
    setFocus(Qt::MouseFocusReason);
    return true;
}

void CTableListCtrl::OnHeaderEndDrag(int column, int oldPosition, int& newPosition) {
    if (oldPosition == newPosition) return;
    focus_cell_ = -1;
    last_sort_column_ = -1;
    sort_ascending_ = false;
    // The order as it was before the move decides where the visible columns begin.
    std::vector<int> order = GetColumnOrderArray();
    if (newPosition < 0 || newPosition >= static_cast<int>(order.size())) return;
    order.erase(order.begin() + newPosition);
    order.insert(order.begin() + std::clamp(oldPosition, 0, static_cast<int>(order.size())), column);
    for (int position = 0; position < static_cast<int>(order.size()); ++position) {
        if (!IsColumnVisible(order[static_cast<size_t>(position)])) continue;
        if (newPosition < position) newPosition = position;
        break;
    }
}

int CTableListCtrl::HeaderHandleAt(const QPoint& point) const {
    const QHeaderView* head = header();
    int position = head->visualIndexAt(point.x());
    if (position == -1) return -1;
    const int column = head->logicalIndex(position);
    const int left = head->sectionViewportPosition(column);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, head);
    if (point.x() < left + grip) {
        // The divider on the left belongs to the previous shown column.
        for (--position; position >= 0; --position) {
            const int previous = head->logicalIndex(position);
            if (!head->isSectionHidden(previous)) return previous;
        }
        return -1;
    }
    if (point.x() > left + head->sectionSize(column) - grip) return column;
    return -1;
}

bool CTableListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched != header()->viewport()) return QTreeView::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            const QPoint point = mouse->position().toPoint();
            const int handle = HeaderHandleAt(point);
            if (handle >= 0) {
                if (OnHeaderBeginResize(handle)) return true;
                resizing_column_ = handle;
                break;
            }
            const int column = header()->logicalIndexAt(point.x());
            if (column >= 0 && !OnHeaderBeginDrag(column)) return true;
            break;
        }
        case QEvent::MouseButtonRelease:
            if (resizing_column_ >= 0) {
                const int column = resizing_column_;
                resizing_column_ = -1;
                int width = GetColumnWidth(column);
                const int before = width;
                OnHeaderEndResize(column, width);
                if (width != before) {
                    in_header_change_ = true;
                    ApplyColumnWidth(column, width);
                    in_header_change_ = false;
                }
            }
            break;
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int handle = HeaderHandleAt(mouse->position().toPoint());
            if (handle >= 0) {
                OnHeaderDividerDblClick(handle);
                return true;
            }
            break;
        }
        case QEvent::ToolTip:
            return OnHeaderToolTip(static_cast<QHelpEvent*>(event));
        case QEvent::ContextMenu: {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            OnContextMenu(header(), menu->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : menu->globalPos());
            return true;
        }
        default:
            break;
    }
    return QTreeView::eventFilter(watched, event);
}
