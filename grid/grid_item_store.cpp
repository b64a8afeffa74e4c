#include "grid/grid_item_store.h"

#include "grid/list_types.h"

#include <algorithm>

GridItemStore::GridItemStore(QObject* parent) : QAbstractTableModel(parent) {}

const GridItemStore::Cell* GridItemStore::CellAt(int row, int column) const {
    if (!IsRow(row) || column < 0) return nullptr;
    const auto& cells = rows_[static_cast<size_t>(row)].cells;
    return static_cast<size_t>(column) < cells.size() ? &cells[static_cast<size_t>(column)] : nullptr;
}

GridItemStore::Cell* GridItemStore::CellAt(int row, int column) {
    return const_cast<Cell*>(static_cast<const GridItemStore*>(this)->CellAt(row, column));
}

int GridItemStore::InsertRow(int row, const QString& label) {
    row = std::clamp(row, 0, RowCount());
    beginInsertRows(QModelIndex(), row, row);
    Row r;
    r.cells.resize(std::max<size_t>(columns_.size(), 1));
    r.cells[0].text = label;
    rows_.insert(rows_.begin() + row, std::move(r));
    endInsertRows();
    return row;
}

bool GridItemStore::RemoveRow(int row) {
    if (!IsRow(row)) return false;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

void GridItemStore::RemoveAllRows() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

bool GridItemStore::SetText(int row, int column, const QString& text) {
    if (!IsRow(row) || column < 0 || (column >= ColumnCount() && column != 0)) return false;
    Cell& cell = rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
    cell.text = text;
    cell.callback = false;
    if (column < ColumnCount()) emit dataChanged(index(row, column), index(row, column));
    return true;
}

QString GridItemStore::Text(int row, int column) const {
    const Cell* cell = CellAt(row, column);
    return cell ? cell->text : QString();
}

bool GridItemStore::SetCallback(int row, int column) {
    Cell* cell = CellAt(row, column);
    if (!cell) return false;
    cell->text.clear();
    cell->callback = true;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

bool GridItemStore::IsCallback(int row, int column) const {
    const Cell* cell = CellAt(row, column);
    return cell && cell->callback;
}

bool GridItemStore::SetImage(int row, int column, int image) {
    Cell* cell = CellAt(row, column);
    if (!cell) return false;
    cell->image = image;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

int GridItemStore::Image(int row, int column) const {
    const Cell* cell = CellAt(row, column);
    return cell ? cell->image : -1;
}

bool GridItemStore::SetData(int row, std::intptr_t data) {
    if (!IsRow(row)) return false;
    rows_[static_cast<size_t>(row)].data = data;
    return true;
}

std::intptr_t GridItemStore::Data(int row) const { return IsRow(row) ? rows_[static_cast<size_t>(row)].data : 0; }

bool GridItemStore::SetChecked(int row, bool checked) {
    if (!IsRow(row)) return false;
    rows_[static_cast<size_t>(row)].checked = checked;
    if (ColumnCount() > 0) emit dataChanged(index(row, 0), index(row, ColumnCount() - 1));
    return true;
}

bool GridItemStore::Checked(int row) const { return IsRow(row) && rows_[static_cast<size_t>(row)].checked; }

bool GridItemStore::InsertColumnAt(int column, const Column& info) {
    if (column < 0) return false;
    column = std::min(column, ColumnCount());
    beginInsertColumns(QModelIndex(), column, column);
    // Every row keeps at least one cell, its label; the first column shows it.
    const bool first = columns_.empty();
    columns_.insert(columns_.begin() + column, info);
    if (!first) {
        for (Row& r : rows_) r.cells.insert(r.cells.begin() + column, Cell{});
    }
    endInsertColumns();
    return true;
}

bool GridItemStore::RemoveColumnAt(int column) {
    if (!IsColumn(column)) return false;
    beginRemoveColumns(QModelIndex(), column, column);
    columns_.erase(columns_.begin() + column);
    for (Row& r : rows_) {
        if (static_cast<size_t>(column) < r.cells.size()) r.cells.erase(r.cells.begin() + column);
        if (r.cells.empty()) r.cells.resize(1);
    }
    endRemoveColumns();
    return true;
}

void GridItemStore::SetHeading(int column, const QString& heading) {
    if (!IsColumn(column)) return;
    columns_[static_cast<size_t>(column)].heading = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int GridItemStore::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }

int GridItemStore::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount(); }

QVariant GridItemStore::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return Text(index.row(), index.column());
    return {};
}

QVariant GridItemStore::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !IsColumn(section)) return {};
    const Column& c = columns_[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return c.heading;
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment h = c.format == grid::LVCFMT_RIGHT    ? Qt::AlignRight
                                : c.format == grid::LVCFMT_CENTER ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags GridItemStore::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
