#pragma once

// The list's own storage: rows of cell texts and images, per-row data, check
// state and group id, the columns (heading, alignment, sub-item number) and
// the groups. List row i is store row i whatever the view shows; the view
// reads it through the item-model interface, whose rows are the display rows:
// the list rows in order, or, with group view on, each group's header row
// followed by the rows of that group (none while it is collapsed). Rows of no
// group are not shown in group view.

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class GridItemStore : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString heading;
        int format = 0;   // LVCFMT_*
        int subItem = 0;  // the number the column was inserted with
    };

    struct Group {
        int id = 0;
        QString header;
        std::uint32_t state = 0;  // grid::LVGS_*
        int align = 0;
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

    // Reorders the rows: the row at new position i is the former row order[i]
    // (a permutation of every row). Selection and focus follow their rows.
    bool PermuteRows(const std::vector<int>& order);

    // ---- groups ----------------------------------------------------------------
    void SetGroupView(bool on);
    bool GroupView() const { return groupView_; }
    // Inserts a group at an index (clamped); the index, or -1 for an id in use.
    int InsertGroup(int index, const Group& group);
    bool RemoveGroup(int id);
    void RemoveAllGroups();
    const std::vector<Group>& Groups() const { return groups_; }
    const Group* FindGroup(int id) const;
    bool SetGroupState(int id, std::uint32_t state);
    // Replaces the order of the groups (the same ids).
    void SetGroupOrder(const std::vector<int>& ids);
    int RowGroup(int row) const;
    bool SetRowGroup(int row, int id);
    // While a batch is open, group changes relayout the display once at its end.
    void BeginBatch() { ++batch_; }
    void EndBatch();

    // ---- display rows ---------------------------------------------------------------
    int DisplayCount() const;
    // The display row of a list row; -1 when the row is not shown.
    int DisplayRowOf(int row) const;
    // The list row at a display row; -1 for a group header row or nothing.
    int ListRowAt(int displayRow) const;
    // The group id whose header is the display row; 0 for none.
    int HeaderGroupAt(int displayRow) const;
    // The display row of a group's header; -1 when not shown.
    int HeaderRowOf(int id) const;
    // The view's index of a cell; invalid when the row is not shown.
    QModelIndex ViewIndex(int row, int column) const;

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
        int group = -1;  // I_GROUPIDNONE (-2) or a group id; -1 none given
    };
    const Cell* CellAt(int row, int column) const;
    Cell* CellAt(int row, int column);
    void EmitCellChanged(int row, int firstColumn, int lastColumn);
    // Rebuilds the display rows; rowMap maps a former list row to its new one
    // (-1: gone) so that the selection and focus follow their rows.
    void Relayout(const std::function<int(int)>& rowMap);
    void RequestRelayout();

    std::vector<Row> rows_;
    std::vector<Column> columns_;
    std::vector<Group> groups_;
    bool groupView_ = false;
    int batch_ = 0;
    bool relayoutPending_ = false;
    // Group view: per display row, the list row (-1 for a header) and the group id.
    std::vector<std::pair<int, int>> display_;
    std::vector<int> positionOf_;  // list row -> display row, -1 not shown
};
