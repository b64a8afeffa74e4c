// CTableListCtrl: keys (focus-cell moves, type-ahead search, the grid's
// shortcuts), mouse clicks and the keyboard focus.

#include "grid/table_list_ctrl.h"

#include "grid/grid_item_store.h"
#include "grid/table_list_ctrl_internal.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

using namespace grid;
using namespace grid::detail;

// ---- keyboard ----------------------------------------------------------------------------------------------------

void CTableListCtrl::MoveFocusCell(bool right) {
    if (GetItemCount() == 0) {
        SetFocusCell(-1, false);
        return;
    }
    int focusCell = focus_cell_;
    if (focusCell == -1) {
        if (right) focusCell = GetFirstVisibleColumn();
    } else {
        const int count = GetColumnCount();
        const int position = GetColumnOrder(focusCell) + (right ? 1 : -1);
        if (position >= 0 && position < count) {
            const int column = header()->logicalIndex(position);
            if (IsColumnVisible(column))
                focusCell = column;
            else if (!right)
                focusCell = -1;
        } else if (!right) {
            focusCell = -1;
        }
    }
    if (focusCell >= 0) EnsureColumnVisible(focusCell, false);
    SetFocusCell(focusCell, true);
}

int CTableListCtrl::OnKeyboardSearch(int column, int start, const QString& text) {
    const int count = GetItemCount();
    auto matches = [&](int row) { return GetItemText(row, column).startsWith(text, Qt::CaseInsensitive); };
    for (int row = std::max(start, 0); row < count; ++row)
        if (matches(row)) return row;
    for (int row = 0; row < std::min(start, count); ++row)
        if (matches(row)) return row;
    return -1;
}

void CTableListCtrl::keyPressEvent(QKeyEvent* event) {
    if (!OnKeyDown(event)) return;
    const QString text = event->text();
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool isChar = !text.isEmpty() && text[0] != QChar(0x7F) && (text[0] >= QChar(0x20) || control);
    if (isChar)
        OnChar(event);
    else
        ListKeyDown(event);
}

void CTableListCtrl::ListKeyDown(QKeyEvent* event) {
    // The list copies nothing itself: the grid's copy (OnKeyDown) has done it.
    if (event->matches(QKeySequence::Copy)) return;
    QTreeView::keyPressEvent(event);
}

void CTableListCtrl::ListChar(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return;
    // The list searches its row labels, which live in column 0; the view's
    // cursor then returns to a shown column, where its keys work.
    const int row = GetFocusRow();
    if (row >= 0) selectionModel()->setCurrentIndex(IndexOf(row, 0), QItemSelectionModel::NoUpdate);
    QTreeView::keyPressEvent(event);
    const int found = GetFocusRow();
    if (found >= 0)
        selectionModel()->setCurrentIndex(IndexOf(found, std::max(GetFirstVisibleColumn(), 0)),
                                          QItemSelectionModel::NoUpdate);
}

bool CTableListCtrl::OnKeyDown(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int row = GetFocusRow();
    switch (event->key()) {
        case Qt::Key_Space:
            if (control) return true;
            if ((ex_style_ & LVS_EX_CHECKBOXES) && (style_ & LVS_OWNERDATA) && row >= 0) {
                OnOwnerDataToggleCheckBox(row, !OnOwnerDataDisplayCheckbox(row));
            } else if (!(ex_style_ & LVS_EX_CHECKBOXES) && row >= 0 && focus_cell_ >= 0) {
                QRect icon;
                if (GetCellRect(row, focus_cell_, LVIR_ICON, icon)) EditCell(row, focus_cell_, icon.topLeft());
            }
            return true;
        case Qt::Key_Left:
            MoveFocusCell(false);
            return false;
        case Qt::Key_Right:
            MoveFocusCell(true);
            return false;
        case Qt::Key_A:
            if (control && !(style_ & LVS_SINGLESEL)) SelectRow(-1, true);
            return true;
        case Qt::Key_C:
            if (control) OnCopyToClipboard();
            return true;
        case Qt::Key_Plus:
            if (control && (event->modifiers() & Qt::KeypadModifier)) {
                SetColumnWidthAuto(-1, false);
                return false;
            }
            return true;
        case Qt::Key_F2:
            EditCell(GetFocusRow(), GetFocusCell());
            return true;
        default:
            return true;
    }
}

void CTableListCtrl::OnChar(QKeyEvent* event) {
    if (focus_cell_ == 0 || focus_cell_ == -1) {
        ListChar(event);
        return;
    }
    KeyboardSearch& search = keyboard_search_;
    if (event->modifiers() & Qt::ControlModifier) {
        search.SearchText.clear();
        search.RepeatCount = 0;
        return;
    }
    const QChar ch = event->text()[0];
    const std::time_t now = clock_();
    if ((!search.SearchText.isEmpty() && now >= search.LastKeyTime + 2) || focus_cell_ != search.LastSearchColumn ||
        GetFocusRow() != search.LastSearchRow)
        search.SearchText.clear();
    if (search.SearchText.isEmpty()) search.RepeatCount = 0;
    search.LastSearchColumn = focus_cell_;
    search.LastKeyTime = now;
    if (search.SearchText.size() == 1 && search.SearchText[0] == ch) {
        ++search.RepeatCount;
    } else {
        if (!search.SearchText.isEmpty()) search.SearchText += QString(search.RepeatCount, search.SearchText[0]);
        search.RepeatCount = 0;
        search.SearchText += ch;
    }
    int start = std::max(GetFocusRow(), 0);
    if (search.SearchText.size() == 1) ++start;
    search.LastSearchRow = OnKeyboardSearch(focus_cell_, start, search.SearchText);
    if (search.LastSearchRow == -1) return;
    SelectRow(-1, false);
    SelectRow(search.LastSearchRow, true);
    SetFocusRow(search.LastSearchRow);
    EnsureVisible(search.LastSearchRow, false);
}

// ---- mouse ----------------------------------------------------------------------------------------------------------

void CTableListCtrl::mousePressEvent(QMouseEvent* event) {
    event_modifiers_ = event->modifiers();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event);
    else
        QTreeView::mousePressEvent(event);
    event_modifiers_.reset();
}

void CTableListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    event_modifiers_ = event->modifiers();
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event);
    else
        QTreeView::mouseDoubleClickEvent(event);
    event_modifiers_.reset();
}

void CTableListCtrl::ListLButtonDown(QMouseEvent* event) {
    int row = -1;
    int column = -1;
    std::uint32_t flags = 0;
    CellHitTest(event->position().toPoint(), row, column, &flags);
    // A click on a check box toggles it and leaves the selection alone.
    if (row != -1 && (flags & LVHT_ONITEMSTATEICON)) {
        SetCheck(row, !GetCheck(row));
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CTableListCtrl::OnLButtonDown(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    int row = -1;
    int column = -1;
    CellHitTest(point, row, column);
    if (row == -1) {
        ListLButtonDown(event);
        return;
    }
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    int decision = OnClickEditStart(row, column, point, false);
    if (decision != 2) {
        SetFocusCell(column, false);
        ListLButtonDown(event);
        if (focus_cell_ != column) {
            SetFocusCell(column, false);
            decision = 0;
        }
        if (!(ex_style_ & LVS_EX_FULLROWSELECT) && GetFocusRow() != row) {
            SetFocusRow(row);
            if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
                SelectRow(-1, false);
                SelectRow(row, true);
            }
        }
        SetFocusCell(column, true);
    }
    if (decision != 0) EditCell(row, column, point);
}

void CTableListCtrl::OnLButtonDblClk(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    int row = -1;
    int column = -1;
    CellHitTest(point, row, column);
    if (row == -1) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int decision = OnClickEditStart(row, column, point, true);
    if (decision != 2) QTreeView::mouseDoubleClickEvent(event);
    if (decision != 0) EditCell(row, column, point);
}

void CTableListCtrl::OnRButtonDown(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    int row = -1;
    int column = -1;
    CellHitTest(event->position().toPoint(), row, column);
    if (row != -1) SetFocusCell(column, false);
    QTreeView::mousePressEvent(event);
}

void CTableListCtrl::wheelEvent(QWheelEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QTreeView::wheelEvent(event);
}

void CTableListCtrl::OnHScroll() {
    setFocus(Qt::MouseFocusReason);
    if (!using_visual_style_ && (QApplication::mouseButtons() & Qt::LeftButton) && (ex_style_ & LVS_EX_GRIDLINES))
        viewport()->update();
}

void CTableListCtrl::OnVScroll() { setFocus(Qt::MouseFocusReason); }

// ---- focus ---------------------------------------------------------------------------

void CTableListCtrl::focusInEvent(QFocusEvent* event) { OnSetFocus(event); }

void CTableListCtrl::OnSetFocus(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    if (!(ex_style_ & LVS_EX_FULLROWSELECT)) viewport()->update();
    // A screen reader lands on the focus cell, also when an edit ends.
    AnnounceFocusCellSoon();
}

void CTableListCtrl::focusOutEvent(QFocusEvent* event) {
    if (cell_editor_) {
        SaveStateOnKillFocus();
        return;
    }
    QTreeView::focusOutEvent(event);
    OnKillFocus(QApplication::focusWidget());
}

void CTableListCtrl::OnKillFocus(QWidget*) {
    SaveStateOnKillFocus();
    if (cell_editor_) return;
    // The focus and selection look differ with and without the focus.
    viewport()->update();
}

void CTableListCtrl::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange) OnSetFont();
}
