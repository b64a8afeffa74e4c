#include "grid/table_list_ctrl_access.h"

#include "grid/table_list_ctrl.h"

#include <QAccessible>
#include <QAccessibleTableCellInterface>
#include <QAccessibleTableInterface>
#include <QHash>
#include <QHeaderView>
#include <QPair>
#include <QPointer>
#include <QScrollBar>

#include <optional>
#include <utility>
#include <vector>

namespace grid {

namespace {

// While set, the factory below declines, so that the toolkit makes its own
// reading of the grid, which the factory's reading then wraps.
thread_local bool toolkit_reading = false;

class GridAccessible;

// The toolkit's own reading of an object, passed on as it stands; a reading
// that differs overrides only what it changes.
class ToolkitReading : public QAccessibleInterface {
public:
    explicit ToolkitReading(QAccessibleInterface* toolkit) : toolkit_(toolkit) {}
    ToolkitReading(const ToolkitReading&) = delete;
    ToolkitReading& operator=(const ToolkitReading&) = delete;

    QAccessibleInterface* Toolkit() const { return toolkit_; }

    bool isValid() const override { return toolkit_->isValid(); }
    QObject* object() const override { return toolkit_->object(); }
    QWindow* window() const override { return toolkit_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        return toolkit_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return toolkit_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return toolkit_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return toolkit_->parent(); }
    QAccessibleInterface* child(int index) const override { return toolkit_->child(index); }
    int childCount() const override { return toolkit_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return toolkit_->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return toolkit_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { toolkit_->setText(t, text); }
    QRect rect() const override { return toolkit_->rect(); }
    QAccessible::Role role() const override { return toolkit_->role(); }
    QAccessible::State state() const override { return toolkit_->state(); }
    QColor foregroundColor() const override { return toolkit_->foregroundColor(); }
    QColor backgroundColor() const override { return toolkit_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override { return toolkit_->interface_cast(type); }
    void virtual_hook(int id, void* data) override { toolkit_->virtual_hook(id, data); }

protected:
    QAccessibleInterface* toolkit_;
};

// One cell as a screen reader reads it: the toolkit's cell of a tree view,
// read as a table's cell. The toolkit gives the cells of a tree view the role
// of a tree's item, which the accessibility bus marks transient: its clients
// then keep nothing of them and ask the program again for every property of
// every cell on every key. The grid is a flat table (no row has children), so
// its cells are a table's cells, kept by the clients as the cells of any
// table are; the grid tells them of every change they would not see
// otherwise (a new text, a scroll, a column shown or hidden).
class CellAccessible : public ToolkitReading, public QAccessibleTableCellInterface {
public:
    CellAccessible(QAccessibleInterface* grid, QAccessibleInterface* toolkit) : ToolkitReading(toolkit), grid_(grid) {}
    ~CellAccessible() override {
        if (QAccessible::Id id = QAccessible::uniqueId(toolkit_)) QAccessible::deleteAccessibleInterface(id);
    }
    CellAccessible(const CellAccessible&) = delete;
    CellAccessible& operator=(const CellAccessible&) = delete;

    // QAccessibleInterface: the toolkit's cell, read as a table's.
    QAccessibleInterface* parent() const override { return grid_; }
    QAccessible::Role role() const override {
        const QAccessible::Role role = toolkit_->role();
        return role == QAccessible::TreeItem ? QAccessible::Cell : role;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        return toolkit_->interface_cast(type);
    }

    // QAccessibleTableCellInterface: the toolkit's, in the grid's table; the
    // column's header is the grid's own header cell (the toolkit makes a new
    // one on every question).
    bool isSelected() const override { return Cell()->isSelected(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return Cell()->rowHeaderCells(); }
    int columnIndex() const override { return Cell()->columnIndex(); }
    int rowIndex() const override { return Cell()->rowIndex(); }
    int columnExtent() const override { return Cell()->columnExtent(); }
    int rowExtent() const override { return Cell()->rowExtent(); }
    QAccessibleInterface* table() const override { return grid_; }

private:
    QAccessibleTableCellInterface* Cell() const { return toolkit_->tableCellInterface(); }

    QAccessibleInterface* grid_;
};

// The toolkit's reading of the grid, with each cell kept: a cell asked for
// by position or as a child is the object given the last time, while that
// object still stands at that place.
class GridAccessible : public ToolkitReading, public QAccessibleTableInterface {
public:
    GridAccessible(CTableListCtrl* grid, QAccessibleInterface* toolkit) : ToolkitReading(toolkit), grid_(grid) {
        // What a cell shows and where: a scroll or a column resized, moved,
        // shown or hidden changes which cells show, which a screen reader
        // that keeps the cells would not learn; they are asked for anew.
        const auto forget = [this] { Forget(); };
        connections_ = {
            QObject::connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, forget),
            QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, forget),
            QObject::connect(grid->header(), &QHeaderView::sectionResized, forget),
            QObject::connect(grid->header(), &QHeaderView::sectionMoved, forget),
        };
    }
    ~GridAccessible() override {
        for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
        Forget();
        // The toolkit's reading goes with its grid (the cache forgot the
        // grid when it went).
        if (QAccessible::Id id = QAccessible::uniqueId(toolkit_)) QAccessible::deleteAccessibleInterface(id);
    }

    // QAccessibleInterface: the toolkit's, with the cells kept.
    bool isValid() const override { return !grid_.isNull() && toolkit_->isValid(); }
    QObject* object() const override { return grid_.data(); }
    QAccessibleInterface* focusChild() const override { return Kept(toolkit_->focusChild()); }
    QAccessibleInterface* childAt(int x, int y) const override { return Kept(toolkit_->childAt(x, y)); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= toolkit_->childCount()) return nullptr;
        if (QAccessibleInterface* kept = Lookup(Key{-1, index}); kept != nullptr && indexOfChild(kept) == index)
            return kept;
        return Kept(toolkit_->child(index), Key{-1, index});
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The toolkit knows its own cells only.
        if (const auto* cell = dynamic_cast<const CellAccessible*>(child))
            return toolkit_->indexOfChild(cell->Toolkit());
        return toolkit_->indexOfChild(child);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return toolkit_->interface_cast(type);
    }

    // QAccessibleTableInterface: the toolkit's, with the cells kept.
    QAccessibleInterface* caption() const override { return Table()->caption(); }
    QAccessibleInterface* summary() const override { return Table()->summary(); }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (QAccessibleInterface* kept = Lookup(Key{row, column})) {
            QAccessibleTableCellInterface* cell = kept->tableCellInterface();
            if (cell != nullptr && cell->rowIndex() == row && cell->columnIndex() == column) return kept;
        }
        return Kept(Table()->cellAt(row, column), Key{row, column});
    }
    int selectedCellCount() const override { return Table()->selectedCellCount(); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells = Table()->selectedCells();
        for (QAccessibleInterface*& cell : cells) cell = Kept(cell);
        return cells;
    }
    QString columnDescription(int column) const override { return Table()->columnDescription(column); }
    QString rowDescription(int row) const override { return Table()->rowDescription(row); }
    int selectedColumnCount() const override { return Table()->selectedColumnCount(); }
    int selectedRowCount() const override { return Table()->selectedRowCount(); }
    int columnCount() const override { return Table()->columnCount(); }
    int rowCount() const override { return Table()->rowCount(); }
    QList<int> selectedColumns() const override { return Table()->selectedColumns(); }
    QList<int> selectedRows() const override { return Table()->selectedRows(); }
    bool isColumnSelected(int column) const override { return Table()->isColumnSelected(column); }
    bool isRowSelected(int row) const override { return Table()->isRowSelected(row); }
    bool selectRow(int row) override { return Table()->selectRow(row); }
    bool selectColumn(int column) override { return Table()->selectColumn(column); }
    bool unselectRow(int row) override { return Table()->unselectRow(row); }
    bool unselectColumn(int column) override { return Table()->unselectColumn(column); }
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        Table()->modelChange(event);
        // Rows came, went or moved: the cells are asked for anew.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) {
            Forget();
            return;
        }
        // New texts: a screen reader that keeps a cell's name learns the new one.
        for (auto kept = kept_.constBegin(); kept != kept_.constEnd(); ++kept) {
            const auto [row, column] = kept.key();
            if (row < event->firstRow() || row > event->lastRow() || column < event->firstColumn() ||
                column > event->lastColumn())
                continue;
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(kept.value())) {
                QAccessibleEvent changed(cell, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&changed);
            }
        }
    }

private:
    using Key = QPair<int, int>;  // (row, column) of a cell; (-1, index) of another child

    QAccessibleTableInterface* Table() const { return toolkit_->tableInterface(); }

    QAccessibleInterface* Lookup(Key key) const {
        const auto found = kept_.constFind(key);
        if (found == kept_.constEnd()) return nullptr;
        QAccessibleInterface* kept = QAccessible::accessibleInterface(*found);
        return kept != nullptr && kept->isValid() ? kept : nullptr;
    }

    // `made`, a cell the toolkit just made, read as a table's cell, or the
    // one kept for its place (the toolkit's new one then dropped).
    QAccessibleInterface* Kept(QAccessibleInterface* made, std::optional<Key> asked = std::nullopt) const {
        if (made == nullptr || dynamic_cast<CellAccessible*>(made) != nullptr) return made;
        Key key;
        QAccessibleTableCellInterface* made_cell = made->tableCellInterface();
        if (made_cell != nullptr) {
            key = Key{made_cell->rowIndex(), made_cell->columnIndex()};
        } else if (asked) {
            key = *asked;
        } else {
            return made;
        }
        const QAccessible::Id made_id = QAccessible::uniqueId(made);
        if (QAccessibleInterface* kept = Lookup(key); kept != nullptr && kept != made) {
            QAccessibleTableCellInterface* cell = kept->tableCellInterface();
            const bool same_place =
                cell == nullptr || (cell->rowIndex() == key.first && cell->columnIndex() == key.second);
            if (same_place) {
                if (made_id != 0) QAccessible::deleteAccessibleInterface(made_id);
                return kept;
            }
        }
        QAccessibleInterface* reading = made;
        if (made_cell != nullptr && made_id != 0) {
            reading = new CellAccessible(const_cast<GridAccessible*>(this), made);
            QAccessible::registerAccessibleInterface(reading);
        }
        if (const QAccessible::Id id = QAccessible::uniqueId(reading)) kept_.insert(key, id);
        return reading;
    }

    // Drops every kept cell: a screen reader that still holds one finds it
    // gone, as it finds a removed row.
    void Forget() {
        const QHash<Key, QAccessible::Id> kept = std::exchange(kept_, {});
        for (QAccessible::Id id : kept) {
            if (QAccessible::accessibleInterface(id) != nullptr) QAccessible::deleteAccessibleInterface(id);
        }
    }

    QPointer<CTableListCtrl> grid_;
    mutable QHash<Key, QAccessible::Id> kept_;
    std::vector<QMetaObject::Connection> connections_;
};

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const {
    // The header row comes first among the grid's children, one per column.
    if (QAccessibleInterface* header = grid_->child(columnIndex());
        header != nullptr && header->role() == QAccessible::ColumnHeader)
        return {header};
    return Cell()->columnHeaderCells();
}

QAccessibleInterface* GridFactory(const QString&, QObject* object) {
    auto* grid = qobject_cast<CTableListCtrl*>(object);
    if (grid == nullptr || toolkit_reading) return nullptr;
    toolkit_reading = true;
    QAccessibleInterface* toolkit = QAccessible::queryAccessibleInterface(grid);
    toolkit_reading = false;
    if (toolkit == nullptr || toolkit->tableInterface() == nullptr) return nullptr;
    return new GridAccessible(grid, toolkit);
}

}  // namespace

void InstallGridAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(GridFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace grid
