#pragma once

// A grid set up the way the parameter page and the trace lists build theirs,
// inside a shown top-level window with a second control to move the focus to.

#include "grid/table_list_ctrl.h"

#include <QPushButton>
#include <QWidget>
#include <memory>
#include <vector>

namespace grid_test {

struct GridWindow {
    std::unique_ptr<QWidget> window;
    CTableListCtrl* grid = nullptr;
    QPushButton* elsewhere = nullptr;

    // A grouped grid (the class the pages create) when groups is true.
    explicit GridWindow(bool groups = false);
    // Shows the window and waits until it is active.
    void Show();
    // Makes the window active again: the offscreen platform leaves a closed
    // popup as the active window.
    void Activate();
};

// Parameter mode: row trait, no visual styles, hidden label column, the 12
// model columns (a combo trait on the set value), then the first `rows` model
// rows with their row index in the label column. All rows when rows < 0.
void BuildParamGrid(CTableListCtrl& grid, int tableType, int rows, int language = 1);

// Chart trace mode: combo traits on the show, Y-scale and Y-offset columns,
// the row's Show text in the label column.
void BuildTraceGrid(CTableListCtrl& grid, int tableType, int language = 1);

// The list column of a model column.
constexpr int ListColumn(int modelColumn) { return modelColumn + 1; }

// The widget that receives keys now: an open popup's, else the focus widget.
QWidget* KeyTarget();

// The centre of a cell in the grid's client (viewport) coordinates.
QPoint CellCentre(CTableListCtrl& grid, int row, int column);

}  // namespace grid_test
