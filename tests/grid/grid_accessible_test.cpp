// What a screen reader learns of the grid's focus: every move of the focus
// cell by an arrow key raises the focus event of that cell; after an edit is
// committed or cancelled the focus stays on the grid at the edited cell; Tab
// leaves the grid.

#include "grid/cell_editor_combo_box.h"
#include "grid/column_trait_combo.h"
#include "grid/table_list_ctrl.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/qt_app.h"

#include <QAccessible>
#include <QHeaderView>
#include <QAccessibleTableCellInterface>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace grid;
using grid_test::GridWindow;
using grid_test::ListColumn;

namespace {

// The table cell of a focus event on the grid, as a screen reader reads it.
struct FocusedCell {
    int row = -1;
    int column = -1;
    bool operator==(const FocusedCell&) const = default;
};

// Captures the accessibility updates while it lives: the cells the focus
// events of one object name.
class FocusEventLog {
public:
    explicit FocusEventLog(QObject* object) {
        object_ = object;
        cells_.clear();
        QAccessible::setActive(true);
        previous_ = QAccessible::installUpdateHandler(&FocusEventLog::Record);
        EXPECT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000));
    }
    ~FocusEventLog() {
        QAccessible::installUpdateHandler(previous_);
        object_ = nullptr;
    }
    FocusEventLog(const FocusEventLog&) = delete;
    FocusEventLog& operator=(const FocusEventLog&) = delete;

    static const std::vector<FocusedCell>& Cells() { return cells_; }
    static std::optional<FocusedCell> Last() {
        return cells_.empty() ? std::nullopt : std::optional<FocusedCell>(cells_.back());
    }
    static void Clear() { cells_.clear(); }

private:
    static void Record(QAccessibleEvent* event) {
        if (event->type() != QAccessible::Focus || event->object() != object_ || event->child() < 0) return;
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(object_);
        QAccessibleInterface* cell = table ? table->child(event->child()) : nullptr;
        QAccessibleTableCellInterface* cell_interface = cell ? cell->tableCellInterface() : nullptr;
        if (cell_interface) cells_.push_back({cell_interface->rowIndex(), cell_interface->columnIndex()});
    }

    static inline QObject* object_ = nullptr;
    static inline std::vector<FocusedCell> cells_;
    QAccessible::UpdateHandler previous_ = nullptr;
};

// The name changes told while it is installed.
struct NameChanges {
    static void Record(QAccessibleEvent* event) {
        if (event->type() == QAccessible::NameChanged && event->accessibleInterface() != nullptr)
            changed.push_back({event->accessibleInterface(), event->accessibleInterface()->text(QAccessible::Name)});
    }
    static inline std::vector<std::pair<QAccessibleInterface*, QString>> changed;
};

constexpr int kEditedRow = 2;

class GridAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid_test::BuildParamGrid(*w.grid, 1, -1);
        grid().SetItemText(kEditedRow, ListColumn(SetValue), QStringLiteral("4"));
        grid().SetItemText(kEditedRow, ListColumn(CurrentValue), QStringLiteral("4"));
        w.Show();
        grid().setFocus(Qt::TabFocusReason);
        grid().SetFocusRow(kEditedRow);
        grid().SelectRow(kEditedRow, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid().hasFocus(); }, 30000));
    }

    CTableListCtrl& grid() { return *w.grid; }
    static void Key(Qt::Key key) { QTest::keyClick(grid_test::KeyTarget(), key); }
    static void Settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    FocusedCell Focused() const { return {w.grid->GetFocusRow(), w.grid->GetFocusCell()}; }

    GridWindow w;
};

}  // namespace

// A screen reader asks for the cells of the focused row on every key: each
// cell is one object for as long as it shows, however often it is asked for
// (by position or as a child), so that the reader's knowledge of it holds and
// the program keeps no pile of copies; a cell asked for after rows moved is
// the cell now at that place.
TEST_F(GridAccessibleTest, ACellAskedForAgainIsTheSameObject) {
    QAccessible::setActive(true);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    const int column = ListColumn(Name);
    QAccessibleInterface* first = cells->cellAt(kEditedRow, column);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cells->cellAt(kEditedRow, column), first);
    const int index = table->indexOfChild(first);
    ASSERT_GE(index, 0);
    EXPECT_EQ(table->child(index), first);
    EXPECT_EQ(first->parent(), table);
    const QString name = first->text(QAccessible::Name);
    // A row put before it: the cell at the old place is the one now there.
    grid().InsertItem(0, QStringLiteral("inserted"));
    Settle();
    QAccessibleInterface* moved = cells->cellAt(kEditedRow + 1, column);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->text(QAccessible::Name), name);
    EXPECT_EQ(moved->tableCellInterface()->rowIndex(), kEditedRow + 1);
    QAccessibleInterface* now = cells->cellAt(kEditedRow, column);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->tableCellInterface()->rowIndex(), kEditedRow);
    EXPECT_EQ(cells->cellAt(kEditedRow, column), now);
}

// The grid is a flat table: its cells are read as a table's cells (a tree's
// items are marked transient on the accessibility bus, and a screen reader
// then keeps nothing of them and asks again for everything on every key), in
// the grid's table, each column's header one object however often asked for.
TEST_F(GridAccessibleTest, ACellIsReadAsATablesCellUnderItsColumnsHeader) {
    QAccessible::setActive(true);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid());
    ASSERT_NE(table, nullptr);
    const int column = ListColumn(Name);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(kEditedRow, column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), grid().GetItemText(kEditedRow, column));
    QAccessibleTableCellInterface* as_cell = cell->tableCellInterface();
    ASSERT_NE(as_cell, nullptr);
    EXPECT_EQ(as_cell->table(), table);
    EXPECT_EQ(as_cell->rowIndex(), kEditedRow);
    EXPECT_EQ(as_cell->columnIndex(), column);
    const QList<QAccessibleInterface*> header = as_cell->columnHeaderCells();
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header.front()->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(header.front()->text(QAccessible::Name),
              grid().model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    EXPECT_EQ(as_cell->columnHeaderCells(), header);
    // Its actions are the toolkit's (a screen reader's "activate").
    EXPECT_EQ(cell->actionInterface() != nullptr,
              QAccessible::queryAccessibleInterface(&grid())->tableInterface()->cellAt(0, column)->actionInterface() !=
                  nullptr);
}

// A screen reader keeps what it learnt of a cell: the grid tells it of a new
// text of a cell it keeps, and after a scroll or a column shown or hidden
// (which change which cells show) it gives new cells to be asked anew.
TEST_F(GridAccessibleTest, ACellsNewTextIsToldAndAScrollOrAHiddenColumnGivesNewCells) {
    QAccessible::setActive(true);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* cells = table->tableInterface();
    const int column = ListColumn(CurrentValue);
    QAccessibleInterface* cell = cells->cellAt(kEditedRow, column);
    ASSERT_NE(cell, nullptr);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&NameChanges::Record);
    NameChanges::changed.clear();
    grid().SetItemText(kEditedRow, column, QStringLiteral("77"));
    Settle();
    QAccessible::installUpdateHandler(previous);
    ASSERT_EQ(NameChanges::changed.size(), 1u);
    EXPECT_EQ(NameChanges::changed.front().first, cell);
    EXPECT_EQ(NameChanges::changed.front().second, QStringLiteral("77"));
    EXPECT_EQ(cells->cellAt(kEditedRow, column), cell);

    const auto asked_anew = [&](const std::function<void()>& change) {
        QAccessibleInterface* before = cells->cellAt(kEditedRow, column);
        const QAccessible::Id id = QAccessible::uniqueId(before);
        change();
        Settle();
        QAccessibleInterface* after = cells->cellAt(kEditedRow, column);
        return after != nullptr && QAccessible::accessibleInterface(id) == nullptr &&
               after->tableCellInterface()->rowIndex() == kEditedRow;
    };
    w.grid->resize(200, 90);
    Settle();
    ASSERT_GT(grid().verticalScrollBar()->maximum(), 0);
    ASSERT_GT(grid().horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(asked_anew([&] { grid().verticalScrollBar()->setValue(1); })) << "a vertical scroll";
    EXPECT_TRUE(asked_anew([&] { grid().horizontalScrollBar()->setValue(20); })) << "a horizontal scroll";
    EXPECT_TRUE(asked_anew([&] { grid().header()->hideSection(ListColumn(Name)); })) << "a column hidden";
    EXPECT_TRUE(asked_anew([&] { grid().header()->showSection(ListColumn(Name)); })) << "a column shown";
}

TEST_F(GridAccessibleTest, EveryArrowKeyRaisesTheFocusEventOfTheNewFocusCell) {
    grid().SetFocusCell(ListColumn(Name), true);
    FocusEventLog log(&grid());
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left}) {
        SCOPED_TRACE(key);
        FocusEventLog::Clear();
        const FocusedCell before = Focused();
        Key(key);
        const FocusedCell after = Focused();
        ASSERT_NE(after, before);
        ASSERT_TRUE(FocusEventLog::Last().has_value());
        EXPECT_EQ(*FocusEventLog::Last(), after);
    }
}

TEST_F(GridAccessibleTest, LeftFromTheFirstCellAnnouncesTheWholeRowByItsFirstCell) {
    const int first = grid().header()->logicalIndex(0);
    grid().SetFocusCell(first, true);
    const int row = grid().GetFocusRow();
    FocusEventLog log(&grid());
    FocusEventLog::Clear();
    Key(Qt::Key_Left);
    ASSERT_EQ(grid().GetFocusCell(), -1) << "Left from the first cell takes the whole row";
    ASSERT_TRUE(FocusEventLog::Last().has_value());
    EXPECT_EQ(*FocusEventLog::Last(), (FocusedCell{row, 0}));
    // Right from the row goes to a cell again, and says so.
    FocusEventLog::Clear();
    Key(Qt::Key_Right);
    ASSERT_TRUE(FocusEventLog::Last().has_value());
    EXPECT_EQ(*FocusEventLog::Last(), Focused());
}

TEST_F(GridAccessibleTest, AfterACommittedOrCancelledEditTheFocusStaysOnTheCell) {
    for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(end);
        grid().SetFocusCell(ListColumn(SetValue), true);
        FocusEventLog log(&grid());
        Key(Qt::Key_F2);
        auto* editor = qobject_cast<CCellEditorComboBox*>(grid().GetCellEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->lineEdit(), nullptr);
        editor->lineEdit()->selectAll();
        QTest::keyClicks(editor->lineEdit(), "7");
        FocusEventLog::Clear();
        Key(end);
        Settle();
        EXPECT_FALSE(grid().IsCellEditorOpen());
        EXPECT_EQ(QApplication::focusWidget(), &grid());
        EXPECT_EQ(Focused(), (FocusedCell{kEditedRow, ListColumn(SetValue)}));
        ASSERT_TRUE(FocusEventLog::Last().has_value());
        EXPECT_EQ(*FocusEventLog::Last(), Focused());
        EXPECT_EQ(grid().GetItemText(kEditedRow, ListColumn(SetValue)), end == Qt::Key_Escape ? "4" : "7");
        grid().SetItemText(kEditedRow, ListColumn(SetValue), QStringLiteral("4"));
    }
}

TEST_F(GridAccessibleTest, TabLeavesTheGridAndShiftTabComesBack) {
    grid().SetFocusCell(ListColumn(Name), true);
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.elsewhere);
    QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &grid());
    EXPECT_EQ(Focused(), (FocusedCell{kEditedRow, ListColumn(Name)}));
}

namespace {

// Every focus event of one object, in order: the object's own as {-1, -1},
// a cell's as that cell.
class AllFocusEvents {
public:
    explicit AllFocusEvents(QObject* object) {
        object_ = object;
        seen_.clear();
        QAccessible::setActive(true);
        previous_ = QAccessible::installUpdateHandler(&AllFocusEvents::Record);
    }
    ~AllFocusEvents() {
        QAccessible::installUpdateHandler(previous_);
        object_ = nullptr;
    }
    AllFocusEvents(const AllFocusEvents&) = delete;
    AllFocusEvents& operator=(const AllFocusEvents&) = delete;
    static const std::vector<FocusedCell>& Seen() { return seen_; }

private:
    static void Record(QAccessibleEvent* event) {
        if (event->type() != QAccessible::Focus || event->object() != object_) return;
        if (event->child() < 0) {
            seen_.push_back({-1, -1});
            return;
        }
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(object_);
        QAccessibleInterface* cell = table ? table->child(event->child()) : nullptr;
        QAccessibleTableCellInterface* cell_interface = cell ? cell->tableCellInterface() : nullptr;
        if (cell_interface) seen_.push_back({cell_interface->rowIndex(), cell_interface->columnIndex()});
    }

    static inline QObject* object_ = nullptr;
    static inline std::vector<FocusedCell> seen_;
    QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace

// Tab into the grid: a screen reader hears the grid's focus, then its focus
// cell last, which it speaks, not the grid's name alone.
TEST_F(GridAccessibleTest, EnteringTheGridEndsOnItsFocusCell) {
    grid().SetFocusCell(ListColumn(Name), true);
    w.elsewhere->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.elsewhere->hasFocus(); }, 30000));
    Settle();
    AllFocusEvents events(&grid());
    QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), &grid());
    Settle();
    ASSERT_FALSE(AllFocusEvents::Seen().empty());
    EXPECT_EQ(AllFocusEvents::Seen().back(), (FocusedCell{kEditedRow, ListColumn(Name)}));
}
