#include "grid/column_trait_combo.h"
#include "grid/column_trait_text.h"
#include "grid/row_trait.h"
#include "grid/table_list_ctrl.h"
#include "grid/table_list_ctrl_groups.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using namespace grid;
using grid_test::BuildParamGrid;
using grid_test::GridWindow;
using grid_test::ListColumn;

namespace {

// Pixels of a region of the grid's client area in a fresh grab.
QImage GrabClient(CTableListCtrl& grid) {
    return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (test(image.pixelColor(x, y))) ++count;
    return count;
}

bool IsReddish(QColor c) { return c.red() > 140 && c.green() < 110 && c.blue() < 110; }
bool IsDark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

QColor BackgroundOf(const QImage& image, const QRect& cell) {
    // Inside the right padding of the cell, clear of text and grid lines.
    return image.pixelColor(cell.right() - 3, cell.center().y());
}

class GridCoreTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::App(); }
};

}  // namespace

TEST_F(GridCoreTest, ChangedRowIsDrawnInTheChangedColoursAndPlainRowsBlackOnWhite) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 3);
    w.grid->GetModel().SetRowState(1, "highlight");
    w.Show();
    w.grid->SelectRow(-1, false);

    const QImage image = GrabClient(*w.grid);
    QRect plain;
    QRect changed;
    QRect other;
    ASSERT_TRUE(w.grid->GetCellRect(0, ListColumn(Description), LVIR_BOUNDS, plain));
    ASSERT_TRUE(w.grid->GetCellRect(1, ListColumn(Description), LVIR_BOUNDS, changed));
    ASSERT_TRUE(w.grid->GetCellRect(2, ListColumn(Description), LVIR_BOUNDS, other));

    EXPECT_EQ(BackgroundOf(image, changed), QColor(250, 240, 210));
    EXPECT_EQ(BackgroundOf(image, plain), QColor(255, 255, 255));
    EXPECT_EQ(BackgroundOf(image, other), QColor(255, 255, 255));

    // Every cell of the changed row carries the colours, not only the first.
    for (int column = 1; column <= 12; ++column) {
        QRect cell;
        ASSERT_TRUE(w.grid->GetCellRect(1, column, LVIR_BOUNDS, cell));
        EXPECT_EQ(BackgroundOf(image, cell), QColor(250, 240, 210)) << "column " << column;
    }

    // Text: red in the changed row, black in the plain one.
    QRect changedRow = w.grid->GetItemRect(1);
    QRect plainRow = w.grid->GetItemRect(0);
    EXPECT_GT(CountPixels(image, changedRow, IsReddish), 20);
    EXPECT_EQ(CountPixels(image, changedRow, IsDark), 0);
    EXPECT_EQ(CountPixels(image, plainRow, IsReddish), 0);
    EXPECT_GT(CountPixels(image, plainRow, IsDark), 20);
}

TEST_F(GridCoreTest, TraceListRowsKeepTheListColours) {
    GridWindow w;
    grid_test::BuildTraceGrid(*w.grid, 4);
    w.Show();
    w.grid->SelectRow(-1, false);
    // A row state in a trace list means nothing to the colours.
    w.grid->GetModel().SetParamCell(0, RowState, "highlight");
    const QImage image = GrabClient(*w.grid);
    QRect cell;
    ASSERT_TRUE(w.grid->GetCellRect(0, ListColumn(SeriesName), LVIR_BOUNDS, cell));
    EXPECT_EQ(BackgroundOf(image, cell), w.grid->palette().color(QPalette::Base));
}

TEST_F(GridCoreTest, RowColourHookAnswersFalseAndLeavesRowsPastTheModelAlone) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 2);
    auto& model = w.grid->GetModel();
    model.SetRowState(0, "highlight");
    model.SetRowState(1, "something else");

    struct Case {
        int row;
        COLORREF text;
        COLORREF back;
    } cases[] = {
        {0, Rgb(200, 5, 5), Rgb(250, 240, 210)},
        {1, Rgb(1, 2, 3), Rgb(4, 5, 6)},     // an unknown state writes nothing
        {1000, Rgb(1, 2, 3), Rgb(4, 5, 6)},  // no model row: nothing either
        {-1, Rgb(1, 2, 3), Rgb(4, 5, 6)},
    };
    for (const auto& c : cases) {
        COLORREF text = Rgb(1, 2, 3);
        COLORREF back = Rgb(4, 5, 6);
        EXPECT_FALSE(w.grid->OnDisplayRowColor(c.row, text, back));
        EXPECT_EQ(text, c.text) << c.row;
        EXPECT_EQ(back, c.back) << c.row;
    }
    model.SetModelMode(2);
    COLORREF text = Rgb(1, 2, 3);
    COLORREF back = Rgb(4, 5, 6);
    EXPECT_FALSE(w.grid->OnDisplayRowColor(0, text, back));
    EXPECT_EQ(text, Rgb(1, 2, 3));
}

TEST_F(GridCoreTest, EmptyTextShowsUntilTheFirstRowAndReturnsAfterTheLast) {
    GridWindow w;
    w.grid->InsertHiddenLabelColumn();
    w.grid->InsertColumnTrait(1, QStringLiteral("Name"), LVCFMT_LEFT, 200, 0, nullptr);
    w.Show();
    // The text sits in the middle; the first row is at the top.
    auto middle = [&] {
        const QRect client = w.grid->viewport()->rect();
        return QRect(0, client.center().y() - 12, client.width(), 24);
    };

    EXPECT_GT(CountPixels(GrabClient(*w.grid), middle(), IsDark), 30);

    w.grid->InsertItem(0, QStringLiteral("0"));
    w.grid->SetItemText(0, 1, QStringLiteral("only row"));
    EXPECT_EQ(CountPixels(GrabClient(*w.grid), middle(), IsDark), 0);
    EXPECT_GT(CountPixels(GrabClient(*w.grid), w.grid->GetItemRect(0), IsDark), 10);

    w.grid->DeleteItem(0);
    EXPECT_GT(CountPixels(GrabClient(*w.grid), middle(), IsDark), 30);

    w.grid->SetEmptyMarkupText(QString());
    EXPECT_EQ(CountPixels(GrabClient(*w.grid), middle(), IsDark), 0);
}

// Giving a row the focus leaves the list where it is, whether the list is
// shown at that moment or shown afterwards (as the parameter page fills its
// grid hidden and puts the focus on the last row): the first row stays at
// the top until the user or EnsureVisible scrolls.
TEST_F(GridCoreTest, TheFocusRowMovesWithoutScrollingTheList) {
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "focus set while hidden" : "focus set while shown");
        GridWindow w;
        BuildParamGrid(*w.grid, 1, -1);
        w.window->resize(1400, 200);
        w.Show();
        QScrollBar* bar = w.grid->verticalScrollBar();
        ASSERT_GT(bar->maximum(), bar->minimum());  // more rows than shown
        const int last = w.grid->GetItemCount() - 1;
        if (hidden) w.grid->setVisible(false);
        w.grid->SetFocusRow(last);
        if (hidden) w.grid->setVisible(true);
        QApplication::processEvents();
        EXPECT_EQ(w.grid->GetFocusRow(), last);
        EXPECT_EQ(bar->value(), bar->minimum());
        EXPECT_EQ(w.grid->indexAt(QPoint(1, 1)).row(), 0);

        EXPECT_TRUE(w.grid->EnsureVisible(last, false));
        EXPECT_EQ(bar->value(), bar->maximum());
    }
}

TEST_F(GridCoreTest, ColumnInsertionsAndDeletionsKeepOneTraitPerColumn) {
    GridWindow w;
    CTableListCtrl& grid = *w.grid;
    auto check = [&](const char* step) {
        EXPECT_EQ(grid.GetColumnTraitSize(), grid.GetColumnCount()) << step;
        for (int c = 0; c < grid.GetColumnCount(); ++c) EXPECT_NE(grid.GetColumnTrait(c), nullptr) << step << c;
    };

    EXPECT_EQ(grid.InsertHiddenLabelColumn(), 0);
    check("hidden");
    auto combo = std::make_unique<CColumnTraitCombo>();
    CColumnTrait* comboTrait = combo.get();
    EXPECT_EQ(grid.InsertColumnTrait(1, QStringLiteral("a"), LVCFMT_LEFT, 80, 0, nullptr), 1);
    EXPECT_EQ(grid.InsertColumnTrait(2, QStringLiteral("b"), LVCFMT_LEFT, 80, 1, std::move(combo)), 2);
    check("two");
    // Past the end: appended.
    EXPECT_EQ(grid.InsertColumnTrait(99, QStringLiteral("c"), LVCFMT_LEFT, 80, 2, std::make_unique<CColumnTraitText>()),
              3);
    check("appended");
    // The list's own insertion (no trait) in the middle gets a text trait and moves the later ones.
    EXPECT_EQ(grid.InsertColumn(1, QStringLiteral("plain")), 1);
    check("list insertion");
    EXPECT_NE(dynamic_cast<CColumnTraitText*>(grid.GetColumnTrait(1)), nullptr);
    EXPECT_EQ(grid.GetColumnTrait(3), comboTrait);
    EXPECT_EQ(grid.GetColumnHeading(3), QStringLiteral("b"));
    // A refused insertion stores nothing.
    EXPECT_EQ(grid.InsertColumn(-1, QStringLiteral("refused")), -1);
    check("refused");

    EXPECT_TRUE(grid.DeleteColumn(1));
    check("deleted");
    EXPECT_EQ(grid.GetColumnTrait(2), comboTrait);
    EXPECT_FALSE(grid.DeleteColumn(17));
    check("bad delete");
    EXPECT_EQ(grid.GetColumnTrait(17), nullptr);

    // The hidden label column: no width, not visible, always hidden.
    EXPECT_EQ(grid.GetColumnWidth(0), 0);
    EXPECT_FALSE(grid.IsColumnVisible(0));
    EXPECT_TRUE(grid.IsColumnAlwaysHidden(0));
    EXPECT_EQ(grid.GetFirstVisibleColumn(), 1);
}

TEST_F(GridCoreTest, HiddenLabelColumnRefusesEveryWidthButZero) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 3);
    EXPECT_FALSE(w.grid->SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER));
    EXPECT_FALSE(w.grid->SetColumnWidth(0, LVSCW_AUTOSIZE));
    EXPECT_FALSE(w.grid->SetColumnWidth(0, 40));
    EXPECT_EQ(w.grid->GetColumnWidth(0), 0);
    EXPECT_TRUE(w.grid->SetColumnWidth(0, 0));
    EXPECT_EQ(w.grid->GetColumnWidth(0), 0);

    // A visible column sizes to its content, with or without the heading.
    EXPECT_TRUE(w.grid->SetColumnWidth(ListColumn(Unit), LVSCW_AUTOSIZE_USEHEADER));
    const int withHeading = w.grid->GetColumnWidth(ListColumn(Unit));
    EXPECT_TRUE(w.grid->SetColumnWidth(ListColumn(Unit), LVSCW_AUTOSIZE));
    EXPECT_LT(w.grid->GetColumnWidth(ListColumn(Unit)), withHeading);  // "ms" is narrower than "Unit"
}

TEST_F(GridCoreTest, HeaderDragInFrontOfTheHiddenColumnLandsRightAfterIt) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 3);
    w.Show();
    w.grid->SetFocusCell(3);
    QHeaderView* header = w.grid->header();
    header->moveSection(header->visualIndex(5), 0);
    EXPECT_EQ(w.grid->GetColumnOrder(0), 0);
    EXPECT_EQ(w.grid->GetColumnOrder(5), 1);
    EXPECT_EQ(w.grid->GetFirstVisibleColumn(), 5);
    EXPECT_EQ(w.grid->GetFocusCell(), -1);

    // A move among the visible columns stays where it was dropped.
    header->moveSection(header->visualIndex(2), 6);
    EXPECT_EQ(w.grid->GetColumnOrder(2), 6);
    EXPECT_EQ(w.grid->GetColumnOrder(0), 0);
}

TEST_F(GridCoreTest, DividerDragsRespectMinMaxAndNonResizableColumns) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 3);
    w.Show();
    CTableListCtrl& grid = *w.grid;
    ColumnState& name = grid.GetColumnTrait(ListColumn(Name))->column_state_;
    name.MinWidth = 50;
    name.MaxWidth = 120;

    QHeaderView* header = grid.header();
    header->resizeSection(ListColumn(Name), 10);
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(Name)), 50);
    header->resizeSection(ListColumn(Name), 500);
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(Name)), 120);
    header->resizeSection(ListColumn(Name), 90);
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(Name)), 90);

    // Dragging a divider with the mouse.
    auto drag = [&](int column, int dx) {
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const QPoint from(edge, header->height() / 2);
        QWidget* port = header->viewport();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx, 0)),
                         port->mapToGlobal(QPointF(from + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    };
    const int group = grid.GetColumnWidth(ListColumn(Group));
    drag(ListColumn(Group), 40);
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(Group)), group + 40);

    grid.GetColumnTrait(ListColumn(Unit))->column_state_.Resizable = false;
    const int unit = grid.GetColumnWidth(ListColumn(Unit));
    drag(ListColumn(Unit), 40);
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(Unit)), unit);
    EXPECT_FALSE(grid.SetColumnWidth(ListColumn(Unit), 300));

    // A double click on a divider sizes the column to its content.
    const int edge = header->sectionViewportPosition(ListColumn(PN)) + header->sectionSize(ListColumn(PN)) - 1;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, header->height() / 2));
    const int content = QFontMetrics(grid.font()).horizontalAdvance(QStringLiteral("52")) + 12;
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(PN)), content);
}

TEST_F(GridCoreTest, FontsFollowTheWindowFontAtScaleOne) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 3);
    for (double points : {10.5, 9.0, 7.25}) {
        SCOPED_TRACE(points);
        QFont font = w.grid->font();
        font.setPointSizeF(points);
        w.grid->setFont(font);
        EXPECT_DOUBLE_EQ(w.grid->font().pointSizeF(), points);
        EXPECT_DOUBLE_EQ(w.grid->header()->font().pointSizeF(), points);
        EXPECT_DOUBLE_EQ(w.grid->GetCellFont().pointSizeF(), points);
    }
}

namespace {

class CountingRowTrait : public CRowTraitThemed {
public:
    explicit CountingRowTrait(int& deleted) : deleted_(deleted) {}
    ~CountingRowTrait() override { ++deleted_; }

private:
    int& deleted_;
};

}  // namespace

TEST_F(GridCoreTest, GridOwnsItsRowTrait) {
    int deleted = 0;
    {
        CTableListCtrl grid;
        grid.SetDefaultRowTrait(std::make_unique<CountingRowTrait>(deleted));
        auto second = std::make_unique<CountingRowTrait>(deleted);
        CRowTrait* kept = second.get();
        grid.SetDefaultRowTrait(std::move(second));
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(grid.GetRowTrait(0), kept);
    }
    EXPECT_EQ(deleted, 2);
}

TEST_F(GridCoreTest, EditsOfListRowsPastTheModelStoreTextWithoutMarking) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, -1);
    const unsigned modelRows = w.grid->GetModel().GetRowCount();
    ASSERT_EQ(modelRows, 32u);
    // Two list rows that no model row stands behind.
    for (int r = 0; r < 2; ++r) {
        const int item = w.grid->InsertItem(w.grid->GetItemCount(), QStringLiteral("x"));
        w.grid->SetItemText(item, 0, QString::number(item));
    }
    const int last = w.grid->GetItemCount() - 1;
    ASSERT_EQ(last, 33);

    ListItemRecord record;
    record.mask = LVIF_TEXT;
    record.pszText = QStringLiteral("12");
    EXPECT_TRUE(SendEndLabelEdit(*w.grid, last, ListColumn(SetValue), record));
    EXPECT_EQ(w.grid->GetItemText(last, ListColumn(SetValue)), QStringLiteral("12"));
    EXPECT_EQ(w.grid->GetModel().GetRowCount(), modelRows);
    for (unsigned r = 0; r < modelRows; ++r) EXPECT_EQ(w.grid->GetModel().GetRowState(r), "");

    // Drawn like any row, without a row state to read.
    w.Show();
    w.grid->scrollToBottom();
    (void)GrabClient(*w.grid);
}

#ifndef QT_NO_DEBUG
TEST(GridThreadDeathTest, CallsOffTheUserInterfaceThreadAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            test_support::App();
            CTableListCtrl grid;
            std::thread worker([&] { grid.GetItemCount(); });
            worker.join();
        },
        "user-interface thread");
}
#endif

TEST_F(GridCoreTest, GroupedGridIsSetUpFilledAndEditedLikeThePlainOne) {
    test_support::App();
    QWidget window;
    auto* grid = new CTableListCtrlGroups(&window);
    grid_test::BuildParamGrid(*grid, 4, 10);
    EXPECT_EQ(grid->GetItemCount(), 10);
    EXPECT_EQ(grid->GetColumnCount(), 13);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(grid->GetItemText(r, 0), QString::number(r));
    EXPECT_NE(dynamic_cast<CColumnTraitCombo*>(grid->GetColumnTrait(ListColumn(4))), nullptr);
    EXPECT_EQ(grid->GetGroupColumn(), -1);
    EXPECT_EQ(grid->GetGroupSortOrder(), -1);
    EXPECT_EQ(grid->GetGroupSortMode(), 2);
}
