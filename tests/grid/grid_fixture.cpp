#include "tests/grid/grid_fixture.h"

#include "grid/model_columns.h"
#include "grid/row_trait.h"
#include "grid/table_list_ctrl_groups.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace grid_test {

GridWindow::GridWindow(bool groups) {
    test_support::App();
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    grid = groups ? new CTableListCtrlGroups(window.get()) : new CTableListCtrl(window.get());
    grid->setObjectName(QStringLiteral("1149"));
    elsewhere = new QPushButton(QStringLiteral("elsewhere"), window.get());
    layout->addWidget(grid);
    layout->addWidget(elsewhere);
    window->resize(1400, 500);
}

void GridWindow::Show() {
    window->show();
    Activate();
}

void GridWindow::Activate() {
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    (void)QTest::qWaitForWindowActive(window.get());
}

namespace {
int WidthSet(int tableType) { return tableType <= 2 ? 0 : (tableType == 3 ? 1 : 2); }
}  // namespace

void BuildParamGrid(CTableListCtrl& grid, int tableType, int rows, int language) {
    ParamTableModel& model = grid.GetModel();
    model.SetLanguage(LanguageFromIndex(language));
    model.SetModelMode(1);
    model.SetTableType(tableType);
    grid.SetDefaultRowTrait(std::make_unique<CRowTraitThemed>());
    grid.EnableVisualStyles(false);
    grid.InsertHiddenLabelColumn();
    InsertModelColumns(grid, model.Catalogue().ColumnWidthSets[static_cast<size_t>(WidthSet(tableType))]);
    model.FillRows();
    const int count = rows < 0 ? static_cast<int>(model.GetRowCount()) : rows;
    for (int r = 0; r < count; ++r) {
        const int item = grid.InsertItem(grid.GetItemCount(), QString::fromStdString(model.GetCellText(r, PN)));
        grid.SetItemText(item, 0, QString::number(r));
        for (int c = 0; c < ParamTableModel::GetColumnCount(1); ++c)
            grid.SetItemText(item, c + 1, QString::fromStdString(model.GetCellText(static_cast<unsigned>(r), c)));
    }
}

void BuildTraceGrid(CTableListCtrl& grid, int tableType, int language) {
    ParamTableModel& model = grid.GetModel();
    model.SetLanguage(LanguageFromIndex(language));
    model.SetModelMode(2);
    model.SetTableType(tableType);
    grid.SetDefaultRowTrait(std::make_unique<CRowTraitThemed>());
    grid.EnableVisualStyles(true);
    grid.InsertHiddenLabelColumn();
    InsertModelColumns(grid, model.Catalogue().ChartColumnWidths);
    model.FillRows();
    for (unsigned r = 0; r < model.GetRowCount(); ++r) {
        const int item = grid.InsertItem(grid.GetItemCount(), QString::fromStdString(model.GetCellText(r, Show)));
        for (int c = 0; c < ParamTableModel::GetColumnCount(2); ++c)
            grid.SetItemText(item, c + 1, QString::fromStdString(model.GetCellText(r, c)));
    }
}

QWidget* KeyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

QPoint CellCentre(CTableListCtrl& grid, int row, int column) {
    QRect rect;
    grid.GetCellRect(row, column, grid::LVIR_BOUNDS, rect);
    return rect.center();
}

}  // namespace grid_test
