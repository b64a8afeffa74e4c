#include "grid/table_list_ctrl.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/qt_app.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <random>

using namespace grid;
using grid_test::GridWindow;

namespace {

// Hidden label column and four text columns; column 3 holds the search texts.
class GridKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        CTableListCtrl& g = grid();
        g.InsertHiddenLabelColumn();
        for (int c = 1; c <= 4; ++c)
            g.InsertColumnTrait(c, QStringLiteral("Column %1").arg(c), LVCFMT_LEFT, 120, c - 1, nullptr);
        const char* texts[] = {"apple", "banana", "blue", "cherry", "berry", "bbbx", "bbx", ""};
        for (int r = 0; r < 8; ++r) {
            g.InsertItem(r, QString::number(r));
            g.SetItemText(r, 1, QStringLiteral("row %1").arg(r));
            g.SetItemText(r, 3, QString::fromUtf8(texts[r]));
        }
        g.SetClock([this] { return now; });
        w.Show();
        g.setFocus();
        g.SetFocusRow(0);
    }

    CTableListCtrl& grid() { return *w.grid; }

    void Type(char c, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&grid(), c, modifiers); }

    GridWindow w;
    std::time_t now = 1000;
};

}  // namespace

TEST_F(GridKeysTest, TypeAheadStepsThroughRepeatedLettersThenSearchesTheRepeatedText) {
    CTableListCtrl& g = grid();
    g.SetFocusCell(3);
    struct Step {
        char key;
        std::time_t at;
        int row;  // focus and only selected row afterwards
    } steps[] = {
        {'b', 1000, 1},  // banana
        {'b', 1001, 2},  // blue
        {'b', 1002, 4},  // berry
        {'x', 1003, 5},  // "bbbx" from the current row
        {'c', 1006, 3},  // a pause of two seconds or more starts anew: cherry, wrapping to the top
        {'h', 1007, 3},  // "ch"
        {'e', 1009, 3},  // two seconds later: "e" alone finds nothing; nothing changes
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        now = step.at;
        Type(step.key);
        EXPECT_EQ(g.GetFocusRow(), step.row);
        for (int r = 0; r < g.GetItemCount(); ++r) EXPECT_EQ(g.IsRowSelected(r), r == step.row) << r;
    }
}

TEST_F(GridKeysTest, TypeAheadIgnoresCaseAndRestartsForAnotherColumnOrRow) {
    CTableListCtrl& g = grid();
    g.SetFocusCell(3);
    Type('B');
    EXPECT_EQ(g.GetFocusRow(), 1);
    // Another focus row: the text starts anew, so the next 'b' is a one-letter search again.
    g.SetFocusRow(5);
    Type('b');
    EXPECT_EQ(g.GetFocusRow(), 6);  // "bbx", the next row below 5
    // Another column: a fresh search in that column.
    g.SetFocusCell(1);
    Type('r');
    EXPECT_EQ(g.GetFocusRow(), 7);  // "row 7" is the first row below 6
}

TEST_F(GridKeysTest, CtrlSwallowsCharactersAndEmptiesTheSearch) {
    CTableListCtrl& g = grid();
    g.SetFocusCell(3);
    Type('b');
    ASSERT_EQ(g.GetFocusRow(), 1);
    now += 1;
    Type('b', Qt::ControlModifier);
    EXPECT_EQ(g.GetFocusRow(), 1);
    now += 1;
    // The search text was emptied: 'l' alone finds nothing (no text starts with l).
    Type('l');
    EXPECT_EQ(g.GetFocusRow(), 1);
}

TEST_F(GridKeysTest, WithoutAFocusCellTypingUsesTheListsOwnSearch) {
    CTableListCtrl& g = grid();
    // The list searches its row labels; its keys move and select rows afterwards as before.
    g.SetFocusCell(-1);
    Type('5');
    EXPECT_EQ(g.GetFocusRow(), 5);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.GetFocusRow(), 6);
    EXPECT_TRUE(g.IsRowSelected(6));
    EXPECT_FALSE(g.IsRowSelected(5));
    for (int focusCell : {-1, 0}) {
        g.SetFocusRow(0);
        g.SetFocusCell(focusCell);
        Type('c');  // would find "cherry" in column 3
        EXPECT_NE(g.GetFocusRow(), 3);
    }
}

TEST_F(GridKeysTest, LeftAndRightNeverLandOnTheHiddenColumn) {
    CTableListCtrl& g = grid();
    g.SetFocusCell(-1);
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.GetFocusCell(), 1);
    QTest::keyClick(&g, Qt::Key_Left);
    EXPECT_EQ(g.GetFocusCell(), -1);
    QTest::keyClick(&g, Qt::Key_Left);
    EXPECT_EQ(g.GetFocusCell(), -1);
    for (int i = 0; i < 6; ++i) QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.GetFocusCell(), 4);  // stops at the last visible column

    // With the columns reordered, and one dragged in front of the hidden column.
    g.header()->moveSection(g.header()->visualIndex(3), 0);
    g.SetFocusCell(-1);
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.GetFocusCell(), 3);

    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(&g, random() % 2 ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_NE(g.GetFocusCell(), 0);
    }

    // An empty list has no focus cell.
    g.DeleteAllItems();
    g.SetFocusCell(2);
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.GetFocusCell(), -1);
}

TEST_F(GridKeysTest, UpAndDownMoveTheFocusRowAndKeepTheFocusCell) {
    CTableListCtrl& g = grid();
    g.SetFocusCell(2);
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.GetFocusRow(), 2);
    EXPECT_TRUE(g.IsRowSelected(2));
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(g.GetFocusRow(), 1);
    EXPECT_EQ(g.GetFocusCell(), 2);
}

TEST_F(GridKeysTest, ClicksSetTheFocusCell) {
    CTableListCtrl& g = grid();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, grid_test::CellCentre(g, 4, 2));
    EXPECT_EQ(g.GetFocusRow(), 4);
    EXPECT_EQ(g.GetFocusCell(), 2);
    EXPECT_TRUE(g.IsRowSelected(4));
    QTest::mouseClick(g.viewport(), Qt::RightButton, Qt::NoModifier, grid_test::CellCentre(g, 4, 4));
    EXPECT_EQ(g.GetFocusCell(), 4);
}

TEST_F(GridKeysTest, TooltipsShowTheCellTextAndTheHeading) {
    CTableListCtrl& g = grid();
    auto tipAt = [&](QWidget* target, QPoint point) {
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000);
        QHelpEvent help(QEvent::ToolTip, point, target->mapToGlobal(point));
        QApplication::sendEvent(target, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(g.viewport(), grid_test::CellCentre(g, 2, 3)), QStringLiteral("blue"));
    EXPECT_EQ(tipAt(g.viewport(), grid_test::CellCentre(g, 7, 3)), QString());  // empty cell: no tip
    QHeaderView* header = g.header();
    const QPoint onHeading(header->sectionViewportPosition(2) + 10, header->height() / 2);
    EXPECT_EQ(tipAt(header->viewport(), onHeading), QStringLiteral("Column 2"));
}

TEST_F(GridKeysTest, RowMovesKeepTheColumnsScrolledIntoView) {
    // A narrow grid scrolled right to the search column: moving the focus row
    // scrolls rows only, so the focus cell stays in sight.
    CTableListCtrl& g = grid();
    w.window->resize(260, 400);
    QApplication::processEvents();
    g.SetFocusCell(3);
    g.EnsureColumnVisible(3, false);
    QScrollBar* bar = g.horizontalScrollBar();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    Type('b');  // type-ahead
    EXPECT_EQ(g.GetFocusRow(), 1);
    EXPECT_EQ(bar->value(), scrolled);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.GetFocusRow(), 2);
    EXPECT_EQ(bar->value(), scrolled);
    QTest::keyClick(&g, Qt::Key_End);
    EXPECT_EQ(g.GetFocusRow(), 7);
    EXPECT_EQ(bar->value(), scrolled);
    g.SetFocusRow(4);  // as a page does after a refill
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_TRUE(g.EnsureVisible(0, false));
    EXPECT_EQ(bar->value(), scrolled);
    g.SetFocusCell(-1);
    Type('6');  // the list's own search on the labels
    EXPECT_EQ(g.GetFocusRow(), 6);
    EXPECT_EQ(bar->value(), scrolled);
}

namespace {

// A grid whose copy puts a text of its own on the clipboard.
class CopyingGrid : public CTableListCtrl {
public:
    using CTableListCtrl::CTableListCtrl;
    void OnCopyToClipboard() override {
        ++copies;
        QApplication::clipboard()->setText(QStringLiteral("copied by the grid"));
    }
    int copies = 0;
};

}  // namespace

TEST(GridCopyKeyTest, CtrlCCopiesThroughTheGridOnly) {
    // The list's own handling of Ctrl+C copies nothing, whatever the focus cell.
    test_support::App();
    QWidget window;
    auto* g = new CopyingGrid(&window);
    g->resize(600, 300);
    g->InsertHiddenLabelColumn();
    g->InsertColumnTrait(1, QStringLiteral("Name"), LVCFMT_LEFT, 120, 0, nullptr);
    for (int r = 0; r < 3; ++r) {
        g->InsertItem(r, QString::number(r));
        g->SetItemText(r, 1, QStringLiteral("row %1").arg(r));
    }
    window.show();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);
    g->setFocus();
    g->SetFocusRow(2);
    int expected = 0;
    for (int focusCell : {-1, 0, 1}) {
        SCOPED_TRACE(focusCell);
        g->SetFocusCell(focusCell);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(g->copies, ++expected);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied by the grid"));
    }
}
