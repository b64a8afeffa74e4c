// CTableListCtrl: what a screen reader learns of the focus. The grid keeps
// its focus cell itself, so every move of it, by row or by column, raises the
// focus event of that cell as a table view raises it for its current cell;
// and the focus that an ending cell edit leaves goes back to the grid.

#include "grid/table_list_ctrl.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QHeaderView>

void CTableListCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The tree view's own handler would announce the view's current column,
    // not the grid's focus cell: its painting is done here instead.
    QAbstractItemView::currentChanged(current, previous);  // NOLINT(bugprone-parent-virtual-call)
    for (const QModelIndex& index : {previous, current}) {
        if (!index.isValid()) continue;
        const QRect cell = visualRect(index);
        viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
    }
    if (current.isValid()) AnnounceFocusCell(RowOf(current), focus_cell_ >= 0 ? focus_cell_ : current.column());
}

bool CTableListCtrl::focusNextPrevChild(bool next) {
    // An editor that hides while it has the focus hands the focus on: it
    // stays on the grid, at the cell that was edited.
    QWidget* focus = QApplication::focusWidget();
    if (cell_editor_ && focus && (focus == cell_editor_ || cell_editor_->isAncestorOf(focus)) &&
        !cell_editor_->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QTreeView::focusNextPrevChild(next);
}

void CTableListCtrl::AnnounceFocusCellSoon() {
    QMetaObject::invokeMethod(
        this, [this] { AnnounceFocusCell(GetFocusRow(), focus_cell_); }, Qt::QueuedConnection);
}

void CTableListCtrl::AnnounceFocusCell(int row, int column) {
#if QT_CONFIG(accessibility)
    if (!QAccessible::isActive() || !hasFocus() || row < 0) return;
    // With no focus cell the whole row has the focus (Left from its first
    // cell): a screen reader lands on its first cell, which names it.
    if (column < 0) column = 0;
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = grid ? grid->tableInterface() : nullptr;
    if (table == nullptr || column >= table->columnCount()) return;
    // The accessible table counts the rows the view shows, in order.
    const QModelIndex target = IndexOf(row, 0);
    if (!target.isValid()) return;
    int shown = 0;
    QModelIndex index = model()->index(0, 0, rootIndex());
    while (index.isValid() && index != target) {
        index = indexBelow(index);
        ++shown;
    }
    if (!index.isValid() || shown >= table->rowCount()) return;
    QAccessibleInterface* cell = table->cellAt(shown, column);
    if (cell == nullptr) return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(grid->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
#else
    (void)row;
    (void)column;
#endif
}
