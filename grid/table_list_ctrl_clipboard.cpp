// CTableListCtrl: the selection as text (tab between cells, CR LF between
// lines) for the clipboard and for a drag.

#include "grid/table_list_ctrl.h"

#include "grid/grid_item_store.h"
#include "grid/table_list_ctrl_internal.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace grid;

bool CTableListCtrl::GetCellTextForCopy(int row, int column, QString& text) {
    if (row == -1) {
        text = GetColumnHeading(column);
        return true;
    }
    if (IsCellCallback(row, column)) {
        int image = -1;
        text.clear();
        FillDisplayInfo(row, column, LVIF_TEXT, text, image);
        return true;
    }
    text = GetItemText(row, column);
    return true;
}

bool CTableListCtrl::GetRowTextForCopy(int row, QString& text) {
    bool first = true;
    for (int column : GetColumnOrderArray()) {
        if (!IsColumnVisible(column)) continue;
        QString cell;
        if (!GetCellTextForCopy(row, column, cell)) continue;
        if (!first) text += QLatin1Char('\t');
        first = false;
        text += cell;
    }
    return true;
}

bool CTableListCtrl::GetSelectionTextForCopy(QString& text, bool withHeadings) {
    std::vector<int> rows;
    for (int row = 0; row < GetItemCount(); ++row)
        if (IsRowSelected(row)) rows.push_back(row);
    if (rows.size() == 1 && focus_cell_ != -1) {
        // One row: the focus cell alone (the selection mark is that row).
        return GetCellTextForCopy(rows.front(), focus_cell_, text);
    }
    if (rows.empty()) return false;
    if (withHeadings) GetRowTextForCopy(-1, text);
    for (int row : rows) {
        QString line;
        if (!GetRowTextForCopy(row, line)) continue;
        if (!text.isEmpty()) text += QStringLiteral("\r\n");
        text += line;
    }
    return true;
}

bool CTableListCtrl::GetSelectionTextForDrag(QString& text) { return GetSelectionTextForCopy(text, false); }

void CTableListCtrl::OnCopyToClipboard() {
    GRID_UI_THREAD();
    QString text;
    if (!GetSelectionTextForCopy(text, true)) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}
