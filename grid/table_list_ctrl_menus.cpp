// CTableListCtrl: context menus (the header's column menu with its profiles
// and reset entries) and showing or hiding a column.

#include "grid/table_list_ctrl.h"

#include "grid/column_trait.h"
#include "grid/grid_item_store.h"
#include "grid/state/column_state_section.h"
#include "grid/table_list_ctrl_internal.h"
#include "platform/qt/control_text.h"
#include "platform/qt/popup_menu.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>

using namespace grid;
using namespace grid::detail;

QAction* grid::detail::AddMenuItem(QMenu& menu, int id, const QString& text) {
    QAction* action = menu.addAction(platform::ControlText(text));
    action->setData(id);
    return action;
}

void CTableListCtrl::TrackMenu(QMenu* menu, QPoint point, std::function<void(int chosen)> then) {
    if (menu == nullptr) return;
    if (menu->actions().isEmpty() || menu_tracker_) {
        const int chosen = menu->actions().isEmpty() ? 0 : menu_tracker_(*menu, point);
        delete menu;
        if (chosen != 0 && then) then(chosen);
        return;
    }
    // The menu is a child of the grid: it goes with the grid, and so does
    // what its items would do.
    if (menu->parent() != this) menu->setParent(this, menu->windowFlags());
    platform::OpenPopupMenu(menu, point, [then = std::move(then)](QAction* action) {
        const int chosen = action->data().toInt();
        if (chosen != 0 && then) then(chosen);
    });
}

void CTableListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos();
    OnContextMenu(viewport(), point);
    event->accept();
}

void CTableListCtrl::OnContextMenu(QWidget* window, QPoint point) {
    GRID_UI_THREAD();
    setFocus(Qt::OtherFocusReason);
    if (point == QPoint(-1, -1)) {
        OnContextMenuKeyboard(window, point);
        return;
    }
    SetFocusCell(focus_cell_, true);
    if (window != header() && window != header()->viewport()) {
        const QPoint client = viewport()->mapFromGlobal(point);
        int row = -1;
        int column = -1;
        std::uint32_t flags = 0;
        CellHitTest(client, row, column, &flags);
        if (flags == LVHT_ONITEMSTATEICON) return;
        if (row == -1)
            OnContextMenuGrid(window, point);
        else
            OnContextMenuCell(window, point, row, column);
        return;
    }
    const QPoint client = header()->viewport()->mapFromGlobal(point);
    OnContextMenuHeader(window, point, header()->logicalIndexAt(client.x()));
}

void CTableListCtrl::OnContextMenuKeyboard(QWidget* window, QPoint) {
    const int row = GetFocusRow();
    if (row == -1) {
        OnContextMenuGrid(window, viewport()->mapToGlobal(QPoint(0, 0)));
        return;
    }
    QRect rect;
    if (focus_cell_ == -1 || !GetCellRect(row, focus_cell_, LVIR_BOUNDS, rect)) rect = GetItemRect(row);
    const int d = std::min(rect.height() / 2, rect.width() / 2);
    const QPoint point = viewport()->mapToGlobal(QPoint(rect.left() + d, rect.top() + rect.height() / 2));
    OnContextMenuCell(window, point, row, focus_cell_);
}

void CTableListCtrl::OnContextMenuGrid(QWidget*, QPoint) {}

void CTableListCtrl::OnContextMenuCell(QWidget*, QPoint, int, int) {}

void CTableListCtrl::AppendColumnMenu(QMenu& menu, int column, const ColumnMenuIds& ids, QStringList& profiles) {
    QString title;
    if (HasColumnEditor(column, title)) AddMenuItem(menu, ids.editor, title);
    if (HasColumnPicker(title)) {
        AddMenuItem(menu, ids.picker, title);
    } else {
        if (!menu.actions().isEmpty()) menu.addSeparator();
        for (int c = 0; c < GetColumnCount(); ++c) {
            if (IsColumnAlwaysHidden(c)) continue;
            QAction* item = AddMenuItem(menu, ids.columnBase + c, GetColumnHeading(c));
            item->setCheckable(true);
            item->setChecked(IsColumnVisible(c));
            item->setEnabled(!IsColumnAlwaysVisible(c));
        }
    }
    QString active;
    QString profileTitle;
    GetColumnProfiles(active, profiles, profileTitle);
    if (!profiles.isEmpty()) {
        menu.addSeparator();
        QMenu* sub = menu.addMenu(profileTitle);
        for (int i = 0; i < profiles.size(); ++i) {
            QAction* item = AddMenuItem(*sub, GetColumnCount() + ids.profileBase + i, profiles[i]);
            item->setCheckable(true);
            item->setChecked(profiles[i] == active);
        }
    }
    if (HasColumnsReset(title)) {
        if (profiles.isEmpty()) menu.addSeparator();
        AddMenuItem(menu, ids.reset, title);
    }
}

bool CTableListCtrl::RunColumnMenuChoice(int chosen, int column, const ColumnMenuIds& ids,
                                         const QStringList& profiles) {
    if (chosen <= 0) return false;
    if (chosen == ids.editor) {
        OpenColumnEditor(column);
    } else if (chosen == ids.picker) {
        OpenColumnPicker();
    } else if (chosen == ids.reset) {
        ResetColumnsDefault();
    } else if (chosen >= ids.columnBase && chosen - ids.columnBase < GetColumnCount()) {
        ShowColumn(chosen - ids.columnBase, !IsColumnVisible(chosen - ids.columnBase));
    } else {
        const int index = chosen - GetColumnCount() - ids.profileBase;
        if (index < 0 || index >= profiles.size()) return false;
        SwitchColumnProfile(profiles[index]);
    }
    return true;
}

void CTableListCtrl::OnContextMenuHeader(QWidget*, QPoint point, int column) {
    auto* menu = new QMenu(this);
    const ColumnMenuIds ids;
    QStringList profiles;
    AppendColumnMenu(*menu, column, ids, profiles);
    TrackMenu(menu, point,
              [this, column, ids, profiles](int chosen) { RunColumnMenuChoice(chosen, column, ids, profiles); });
}

bool CTableListCtrl::HasColumnEditor(int, QString&) { return false; }
void CTableListCtrl::OpenColumnEditor(int) {}
bool CTableListCtrl::HasColumnPicker(QString&) { return false; }
void CTableListCtrl::OpenColumnPicker() {}

// ---- showing and hiding columns ------------------------------------------------------------

bool CTableListCtrl::ShowColumn(int column, bool show) {
    GRID_UI_THREAD();
    CColumnTrait* trait = GetColumnTrait(column);
    if (!trait) return false;
    ColumnState& state = trait->column_state_;
    if (!show && state.AlwaysVisible) return false;
    if (show && state.AlwaysHidden) return false;

    setUpdatesEnabled(false);
    std::vector<int> order = GetColumnOrderArray();
    const int count = static_cast<int>(order.size());
    auto positionOf = [&order](int c) {
        return static_cast<int>(std::find(order.begin(), order.end(), c) - order.begin());
    };
    auto visible = [this](int c) { return IsColumnVisible(c); };
    int position = positionOf(column);

    // Moves the shown column right until it stands at its remembered place.
    auto moveRight = [&](bool countHidden) {
        while (position + 1 < count) {
            const int next = order[static_cast<size_t>(position) + 1];
            if (position >= state.OrgPosition && visible(next)) break;
            std::swap(order[static_cast<size_t>(position)], order[static_cast<size_t>(position) + 1]);
            ++position;
            if (countHidden && !visible(next) && next > column) ++state.OrgPosition;
        }
    };

    if (!show) {
        state.OrgPosition = position;
        order.erase(order.begin() + position);
        order.insert(order.begin(), column);
    } else if (state.OrgPosition == -1) {
        state.OrgPosition = column;
        for (int p = 0; p < position; ++p)
            if (order[static_cast<size_t>(p)] > column) ++state.OrgPosition;
        moveRight(true);
    } else {
        int passed = 0;
        for (int p = 0; p < position; ++p) {
            CColumnTrait* other = GetColumnTrait(order[static_cast<size_t>(p)]);
            if (!other || other->column_state_.OrgPosition == -1) continue;
            int& otherPosition = other->column_state_.OrgPosition;
            if (otherPosition <= state.OrgPosition) --otherPosition;
            if (state.OrgPosition <= otherPosition) ++passed;
        }
        state.OrgPosition += passed;
        moveRight(false);
    }
    SetColumnOrderArray(order);

    // Through the width rule: a column that is not resizable keeps its width.
    if (!show) {
        state.OrgWidth = GetColumnWidth(column);
        state.Visible = false;
    } else {
        state.Visible = true;
    }
    const int width = show ? state.OrgWidth : 0;
    if (OnSetColumnWidth(column, width)) {
        in_header_change_ = true;
        ApplyColumnWidth(column, width);
        in_header_change_ = false;
    }
    SaveStateOnColumnShow();
    setUpdatesEnabled(true);
    viewport()->update();
    return true;
}
