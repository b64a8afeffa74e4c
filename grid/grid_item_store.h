#pragma once

// The list's own storage: rows of cell texts and images, per-row data and
// check state, and the columns (heading, alignment, sub-item number). List
// row i is store row i whatever the view shows; the view reads it through the
// item-model interface.

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

class GridItemStore : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString heading;
        int format = 0;   // LVCFMT_*
        int subItem = 0;  // the number the column was inserted with
    };

    explicit GridItemStore(QObject* parent = nullptr);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    bool IsRow(int row) const { return row >= 0 && row < RowCount(); }
    bool IsColumn(int column) const { return column >= 0 && column < ColumnCount(); }

    // Rows. InsertRow clamps the position to the end; the new row's index.
    int InsertRow(int row, const QString& label);
    bool RemoveRow(int row);
    void RemoveAllRows();
    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    bool SetCallback(int row, int column);
    bool IsCallback(int row, int column) const;
    bool SetImage(int row, int column, int image);
    int Image(int row, int column) const;
    bool SetData(int row, std::intptr_t data);
    std::intptr_t Data(int row) const;
    bool SetChecked(int row, bool checked);
    bool Checked(int row) const;

    // Columns. Inserting a column inserts an empty cell at that index in every row.
    bool InsertColumnAt(int column, const Column& info);
    bool RemoveColumnAt(int column);
    const Column& ColumnInfo(int column) const { return columns_[static_cast<size_t>(column)]; }
    void SetHeading(int column, const QString& heading);

    // Item-model interface for the view.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Cell {
        QString text;
        int image = -1;
        bool callback = false;
    };
    struct Row {
        std::vector<Cell> cells;
        std::intptr_t data = 0;
        bool checked = false;
    };
    const Cell* CellAt(int row, int column) const;
    Cell* CellAt(int row, int column);

    std::vector<Row> rows_;
    std::vector<Column> columns_;
};
