#pragma once

// The main window's device list: one row chosen at a time, as the window's
// commands work on one device. By keys it also shows its focus when no row
// is chosen (a dotted frame inside the list), and copies whole: Ctrl+A
// selects every row, Ctrl+C puts the selected rows on the clipboard under the
// column headings, a tab between cells and CR LF between lines, as the
// parameter grid copies.

#include <QTableWidget>

class DeviceList : public QTableWidget {
public:
    DeviceList(int rows, int columns, QWidget* parent);

    // The device the window works on: the current row when it is selected,
    // otherwise the last selected row; -1 without one.
    int SelectedDeviceRow() const;
    // The selected rows as the clipboard gets them; empty without one.
    QString SelectionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void SelectAllRows();
};
