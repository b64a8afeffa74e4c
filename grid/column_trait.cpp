#include "grid/column_trait.h"

#include "grid/table_list_ctrl.h"

void CColumnTrait::OnInsertColumn(CTableListCtrl&, int) {}

void CColumnTrait::OnCustomDraw(CTableListCtrl&, grid::ListCustomDraw&, std::uint32_t&) {}

int CColumnTrait::OnClickEditStart(CTableListCtrl&, int, int, QPoint, bool) { return 0; }

QWidget* CColumnTrait::OnEditBegin(CTableListCtrl& grid, int row, int column, QPoint) {
    return OnEditBegin(grid, row, column);
}

QWidget* CColumnTrait::OnEditBegin(CTableListCtrl&, int, int) { return nullptr; }

void CColumnTrait::OnEditEnd() {}

int CColumnTrait::OnSortRows(const QString&, const QString&, bool) { return 0; }

int CColumnTrait::OnSortRows(const grid::ListItemRecord& first, const grid::ListItemRecord& second, bool ascending) {
    return OnSortRows(first.pszText.value_or(QString()), second.pszText.value_or(QString()), ascending);
}

void CColumnTrait::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

bool CColumnTrait::IsCellReadOnly(CTableListCtrl&, int, int, QPoint) const { return !column_state_.Editable; }

bool SendEndLabelEdit(CTableListCtrl& grid, int row, int column, grid::ListItemRecord& record) {
    record.iItem = row;
    record.iSubItem = column;
    grid::ListDisplayInfo info;
    info.code = grid::LVN_ENDLABELEDITW;
    info.hwndFrom = &grid;
    info.idFrom = grid.GetDlgCtrlID();
    info.item = record;
    return grid.NotifyParent(info);
}
