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
    Row r;
    r.cells.resize(std::max<size_t>(columns_.size(), 1));
    r.cells[0].text = label;
    if (groupView_) {
        rows_.insert(rows_.begin() + row, std::move(r));
        Relayout([row](int old) { return old >= row ? old + 1 : old; });
        return row;
    }
    beginInsertRows(QModelIndex(), row, row);
    rows_.insert(rows_.begin() + row, std::move(r));
    endInsertRows();
    return row;
}

bool GridItemStore::RemoveRow(int row) {
    if (!IsRow(row)) return false;
    if (groupView_) {
        rows_.erase(rows_.begin() + row);
        Relayout([row](int old) { return old == row ? -1 : (old > row ? old - 1 : old); });
        return true;
    }
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

void GridItemStore::RemoveAllRows() {
    beginResetModel();
    rows_.clear();
    // Groups without rows show nothing.
    display_.clear();
    positionOf_.clear();
    endResetModel();
}

void GridItemStore::EmitCellChanged(int row, int firstColumn, int lastColumn) {
    const QModelIndex first = ViewIndex(row, firstColumn);
    if (!first.isValid()) return;
    emit dataChanged(first, index(first.row(), lastColumn));
}

bool GridItemStore::PermuteRows(const std::vector<int>& order) {
    if (order.size() != rows_.size()) return false;
    std::vector<int> newOf(rows_.size(), -1);
    for (size_t i = 0; i < order.size(); ++i) {
        const int old = order[i];
        if (!IsRow(old) || newOf[static_cast<size_t>(old)] != -1) return false;
        newOf[static_cast<size_t>(old)] = static_cast<int>(i);
    }
    std::vector<Row> moved;
    moved.reserve(rows_.size());
    for (int old : order) moved.push_back(std::move(rows_[static_cast<size_t>(old)]));
    // The rows move first; the layout then maps the view's indexes to their new places.
    rows_ = std::move(moved);
    Relayout([&newOf](int old) {
        return old >= 0 && static_cast<size_t>(old) < newOf.size() ? newOf[static_cast<size_t>(old)] : -1;
    });
    return true;
}

// ---- groups -------------------------------------------------------------------------

void GridItemStore::SetGroupView(bool on) {
    if (groupView_ == on) return;
    groupView_ = on;
    Relayout([](int old) { return old; });
}

int GridItemStore::InsertGroup(int index, const Group& group) {
    if (FindGroup(group.id)) return -1;
    index = std::clamp(index, 0, static_cast<int>(groups_.size()));
    groups_.insert(groups_.begin() + index, group);
    RequestRelayout();
    return index;
}

bool GridItemStore::RemoveGroup(int id) {
    const auto found = std::find_if(groups_.begin(), groups_.end(), [id](const Group& g) { return g.id == id; });
    if (found == groups_.end()) return false;
    groups_.erase(found);
    RequestRelayout();
    return true;
}

void GridItemStore::RemoveAllGroups() {
    groups_.clear();
    RequestRelayout();
}

const GridItemStore::Group* GridItemStore::FindGroup(int id) const {
    for (const Group& g : groups_)
        if (g.id == id) return &g;
    return nullptr;
}

bool GridItemStore::SetGroupState(int id, std::uint32_t state) {
    for (Group& g : groups_) {
        if (g.id != id) continue;
        g.state = state;
        RequestRelayout();
        return true;
    }
    return false;
}

void GridItemStore::SetGroupOrder(const std::vector<int>& ids) {
    std::vector<Group> ordered;
    for (int id : ids)
        if (const Group* g = FindGroup(id)) ordered.push_back(*g);
    if (ordered.size() != groups_.size()) return;
    groups_ = std::move(ordered);
    RequestRelayout();
}

int GridItemStore::RowGroup(int row) const { return IsRow(row) ? rows_[static_cast<size_t>(row)].group : -1; }

bool GridItemStore::SetRowGroup(int row, int id) {
    if (!IsRow(row)) return false;
    rows_[static_cast<size_t>(row)].group = id;
    if (groupView_) RequestRelayout();
    return true;
}

void GridItemStore::EndBatch() {
    if (batch_ > 0) --batch_;
    if (batch_ == 0 && relayoutPending_) Relayout([](int old) { return old; });
}

void GridItemStore::RequestRelayout() {
    if (!groupView_ && display_.empty()) return;
    if (batch_ > 0) {
        relayoutPending_ = true;
        return;
    }
    Relayout([](int old) { return old; });
}

void GridItemStore::Relayout(const std::function<int(int)>& rowMap) {
    relayoutPending_ = false;
    // A change of rows only: the header sections keep their sizes and order.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> former;
    former.reserve(static_cast<size_t>(persistent.size()));
    for (const QModelIndex& index : persistent) former.push_back(ListRowAt(index.row()));

    display_.clear();
    positionOf_.assign(rows_.size(), -1);
    if (groupView_) {
        // Rows of each group in list order, one pass over the rows.
        std::vector<std::vector<int>> members(groups_.size());
        for (size_t r = 0; r < rows_.size(); ++r) {
            const int id = rows_[r].group;
            for (size_t g = 0; g < groups_.size(); ++g) {
                if (groups_[g].id != id) continue;
                members[g].push_back(static_cast<int>(r));
                break;
            }
        }
        for (size_t g = 0; g < groups_.size(); ++g) {
            // A group without rows is not shown.
            if (members[g].empty()) continue;
            display_.emplace_back(-1, groups_[g].id);
            if (groups_[g].state & grid::LVGS_COLLAPSED) continue;
            for (int r : members[g]) {
                positionOf_[static_cast<size_t>(r)] = static_cast<int>(display_.size());
                display_.emplace_back(r, groups_[g].id);
            }
        }
    } else {
        positionOf_.clear();
    }

    QModelIndexList to;
    to.reserve(persistent.size());
    for (qsizetype i = 0; i < persistent.size(); ++i) {
        const int oldRow = former[static_cast<size_t>(i)];
        const int newRow = oldRow >= 0 ? rowMap(oldRow) : -1;
        to.push_back(newRow >= 0 ? ViewIndex(newRow, persistent[i].column()) : QModelIndex());
    }
    changePersistentIndexList(persistent, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- display rows ---------------------------------------------------------------------

int GridItemStore::DisplayCount() const { return groupView_ ? static_cast<int>(display_.size()) : RowCount(); }

int GridItemStore::DisplayRowOf(int row) const {
    if (!IsRow(row)) return -1;
    if (!groupView_) return row;
    return static_cast<size_t>(row) < positionOf_.size() ? positionOf_[static_cast<size_t>(row)] : -1;
}

int GridItemStore::ListRowAt(int displayRow) const {
    if (displayRow < 0) return -1;
    if (!groupView_) return displayRow < RowCount() ? displayRow : -1;
    return static_cast<size_t>(displayRow) < display_.size() ? display_[static_cast<size_t>(displayRow)].first : -1;
}

int GridItemStore::HeaderGroupAt(int displayRow) const {
    if (!groupView_ || displayRow < 0 || static_cast<size_t>(displayRow) >= display_.size()) return 0;
    const auto& entry = display_[static_cast<size_t>(displayRow)];
    return entry.first == -1 ? entry.second : 0;
}

int GridItemStore::HeaderRowOf(int id) const {
    if (!groupView_) return -1;
    for (size_t i = 0; i < display_.size(); ++i)
        if (display_[i].first == -1 && display_[i].second == id) return static_cast<int>(i);
    return -1;
}

QModelIndex GridItemStore::ViewIndex(int row, int column) const {
    const int displayRow = DisplayRowOf(row);
    if (displayRow < 0 || column < 0 || column >= ColumnCount()) return {};
    return index(displayRow, column);
}

bool GridItemStore::SetText(int row, int column, const QString& text) {
    if (!IsRow(row) || column < 0 || (column >= ColumnCount() && column != 0)) return false;
    Cell& cell = rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
    cell.text = text;
    cell.callback = false;
    if (column < ColumnCount()) EmitCellChanged(row, column, column);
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
    EmitCellChanged(row, column, column);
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
    EmitCellChanged(row, column, column);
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
    if (ColumnCount() > 0) EmitCellChanged(row, 0, ColumnCount() - 1);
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

int GridItemStore::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : DisplayCount(); }

int GridItemStore::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount(); }

QVariant GridItemStore::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return Text(ListRowAt(index.row()), index.column());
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
    // A group header row is neither selected nor a cell.
    if (ListRowAt(index.row()) < 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// The meta-object code of this file's classes, compiled with it.
#include "moc_grid_item_store.cpp"  // NOLINT(bugprone-suspicious-include)
