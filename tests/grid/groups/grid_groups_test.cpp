// The grouped grid: grouping by a column, collapsing, ticking a group,
// filtering by a cell, sorting the groups and switching grouping off, while
// list row i stays model row i.

#include "grid/table_list_ctrl_groups.h"
#include "tests/grid/grid_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace grid;
using grid_test::GridWindow;
using grid_test::ListColumn;

namespace {

class GroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid_test::BuildParamGrid(*w.grid, 4, -1);  // motor driver: 113 rows
        w.Show();
        grid().SetMenuTracker([this](QMenu& menu, QPoint) {
            seen.clear();
            int id = 0;
            for (QAction* action : menu.actions()) {
                if (action->isSeparator()) continue;
                seen << action->text();
                if (action->text() == choice) id = action->data().toInt();
            }
            return id;
        });
    }

    CTableListCtrlGroups& grid() { return *static_cast<CTableListCtrlGroups*>(w.grid); }

    void HeaderMenu(int column, const QString& pick) {
        choice = pick;
        QHeaderView* head = grid().header();
        const QPoint point(head->sectionViewportPosition(column) + 5, head->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, head->viewport()->mapToGlobal(point));
        QApplication::sendEvent(head->viewport(), &event);
    }

    void ClientMenu(QPoint point, const QString& pick) {
        choice = pick;
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, grid().viewport()->mapToGlobal(point));
        QApplication::sendEvent(grid().viewport(), &event);
    }

    // A point on the header row of the group that a row belongs to.
    QPoint GroupHeaderPoint(int row) {
        const QRect rect = grid().GetItemRect(row);
        return QPoint(40, rect.top() - rect.height() / 2);
    }

    void ExpectRowsInPlace() {
        for (int row = 0; row < grid().GetItemCount(); ++row) {
            ASSERT_EQ(grid().GetItemText(row, 0), QString::number(row));
            ASSERT_EQ(grid().GetItemText(row, ListColumn(PN)).toStdString(),
                      grid().GetModel().GetCellText(static_cast<unsigned>(row), PN));
        }
    }

    std::vector<QString> GroupHeaders() {
        std::vector<int> ids;
        grid().GetGroupIds(ids);
        std::vector<QString> headers;
        headers.reserve(ids.size());
        for (int id : ids) headers.push_back(grid().GetGroupHeader(id));
        return headers;
    }

    GridWindow w{true};
    QString choice;
    QStringList seen;
};

}  // namespace

TEST_F(GroupsTest, GroupByTheGroupColumnCollapseTickSortAndDisable) {
    const int column = ListColumn(Group);
    HeaderMenu(column, QStringLiteral(u"用Group by: ") + grid().GetColumnHeading(column));
    ASSERT_TRUE(grid().IsGroupViewEnabled());
    EXPECT_EQ(grid().GetGroupColumn(), column);

    // One group per distinct text in order of first appearance, ids from 1.
    std::vector<QString> distinct;
    for (int row = 0; row < grid().GetItemCount(); ++row) {
        const QString text = grid().GetItemText(row, column);
        if (std::find(distinct.begin(), distinct.end(), text) == distinct.end()) distinct.push_back(text);
        EXPECT_EQ(grid().GetGroupHeader(grid().GetRowGroupId(row)), text);
    }
    ASSERT_GT(distinct.size(), 2u);
    EXPECT_EQ(GroupHeaders(), distinct);
    std::vector<int> ids;
    grid().GetGroupIds(ids);
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), static_cast<int>(distinct.size()));
    ExpectRowsInPlace();
    // In group view the header menu also offers to switch grouping off.
    HeaderMenu(column, QString());
    EXPECT_TRUE(seen.contains(QStringLiteral(u"取消分组")));

    // A click on a group's header row collapses it; its rows are no longer shown.
    const int firstOfSecond = [&] {
        for (int row = 0; row < grid().GetItemCount(); ++row)
            if (grid().GetRowGroupId(row) == 2) return row;
        return -1;
    }();
    ASSERT_GE(firstOfSecond, 0);
    const QPoint header = GroupHeaderPoint(firstOfSecond);
    EXPECT_EQ(grid().GroupHitTest(header), 2);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, header);
    EXPECT_TRUE(grid().HasGroupState(2, LVGS_COLLAPSED));
    EXPECT_TRUE(grid().GetItemRect(firstOfSecond).isEmpty());
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, header);
    EXPECT_FALSE(grid().GetItemRect(firstOfSecond).isEmpty());

    // With check boxes the group menu ticks every row of the group.
    grid().SetExtendedStyle(grid().GetExtendedStyle() | LVS_EX_CHECKBOXES);
    ClientMenu(GroupHeaderPoint(firstOfSecond), QStringLiteral("Check group: ") + grid().GetGroupHeader(2));
    EXPECT_TRUE(seen.contains(QStringLiteral("Disable grouping")));
    for (int row = 0; row < grid().GetItemCount(); ++row)
        EXPECT_EQ(grid().GetCheck(row), grid().GetRowGroupId(row) == 2);

    // A heading click on the grouping column sorts the groups, rows stay in place.
    grid().header()->setSectionsClickable(true);
    grid().OnColumnClick(column);
    std::vector<QString> sorted = distinct;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(GroupHeaders(), sorted);
    EXPECT_EQ(grid().GetGroupSortOrder(), 1);
    grid().OnColumnClick(column);
    EXPECT_EQ(GroupHeaders(), std::vector<QString>(sorted.rbegin(), sorted.rend()));
    EXPECT_EQ(grid().GetGroupSortOrder(), 0);
    ExpectRowsInPlace();

    // Empty space below the rows: only "Disable grouping".
    grid().resize(grid().width(), 3000);
    grid().verticalScrollBar()->setValue(0);
    const QPoint below(40, grid().viewport()->height() - 5);
    ClientMenu(below, QStringLiteral("Disable grouping"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Disable grouping")});
    EXPECT_FALSE(grid().IsGroupViewEnabled());
    EXPECT_EQ(grid().GetGroupColumn(), -1);
    for (int row = 0; row < grid().GetItemCount(); ++row) EXPECT_FALSE(grid().GetItemRect(row).isEmpty());
    ExpectRowsInPlace();
}

// Group states come with the system, not with grouping: a right click on
// empty space offers "Disable grouping" while grouping is off too, and
// choosing it leaves the grid ungrouped with its rows in place.
TEST_F(GroupsTest, EmptySpaceOffersDisableGroupingWhileGroupingIsOff) {
    ASSERT_FALSE(grid().IsGroupViewEnabled());
    grid().resize(grid().width(), 3000);
    grid().verticalScrollBar()->setValue(0);
    const QPoint below(40, grid().viewport()->height() - 5);
    seen.clear();
    ClientMenu(below, QStringLiteral("Disable grouping"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Disable grouping")});
    EXPECT_FALSE(grid().IsGroupViewEnabled());
    EXPECT_EQ(grid().GetGroupColumn(), -1);
    ExpectRowsInPlace();
}

TEST_F(GroupsTest, FilterByACellWithBlanksKeepsTheClickedRow) {
    const int column = ListColumn(Unit);
    grid().SetItemText(3, column, QStringLiteral("  rpm "));
    grid().SetItemText(7, column, QStringLiteral("rpm"));
    grid().SetItemText(9, column, QStringLiteral("rpm  "));
    const QPoint cell = grid_test::CellCentre(grid(), 3, column);
    ClientMenu(cell, QStringLiteral("Filter by 'rpm'"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Filter by 'rpm'")});
    ASSERT_TRUE(grid().IsGroupViewEnabled());
    EXPECT_EQ(grid().GetGroupFilterText(), QStringLiteral("rpm"));
    for (int row = 0; row < grid().GetItemCount(); ++row) {
        const bool match = grid().GetItemText(row, column).trimmed() == QStringLiteral("rpm");
        EXPECT_EQ(!grid().GetItemRect(row).isEmpty(), match) << row;
    }
    EXPECT_FALSE(grid().GetItemRect(3).isEmpty());  // the clicked row itself
    EXPECT_EQ(grid().GetGroupHeader(grid().GetRowGroupId(3)), QStringLiteral("Filter: rpm"));
    ExpectRowsInPlace();
}

TEST_F(GroupsTest, AFilterAfterADeletedGroupGetsAnIdOfItsOwn) {
    grid().GroupByColumn(ListColumn(Group));
    std::vector<int> ids;
    grid().GetGroupIds(ids);
    ASSERT_GE(ids.size(), 3u);
    const int last = ids.back();
    const int rowsBefore = grid().GetItemCount();
    ASSERT_TRUE(grid().DeleteGroup(1));
    EXPECT_LT(grid().GetItemCount(), rowsBefore);
    // Filter the rows of the last group by their group text.
    int row = -1;
    for (int r = 0; r < grid().GetItemCount() && row == -1; ++r)
        if (grid().GetRowGroupId(r) == last) row = r;
    ASSERT_GE(row, 0);
    const QString text = grid().GetItemText(row, ListColumn(Group));
    ASSERT_TRUE(grid().FilterGroupByColumn(ListColumn(Group), text, QStringLiteral("Filter: ") + text));
    const int filterId = grid().GetRowGroupId(row);
    EXPECT_EQ(filterId, last + 1);
    EXPECT_EQ(grid().GetGroupHeader(filterId), QStringLiteral("Filter: ") + text);
    EXPECT_EQ(grid().GetGroupHeader(last), text);  // the old group keeps its own header
}

TEST_F(GroupsTest, HeaderReorderAndRemovalResetTheGroupingState) {
    grid().GroupByColumn(ListColumn(Group));
    grid().OnColumnClick(ListColumn(Group));
    EXPECT_EQ(grid().GetGroupSortOrder(), 1);
    grid().header()->moveSection(grid().header()->visualIndex(ListColumn(Name)), 6);
    EXPECT_EQ(grid().GetGroupColumn(), -1);
    EXPECT_EQ(grid().GetGroupSortOrder(), -1);
    EXPECT_TRUE(grid().IsGroupViewEnabled());  // the groups stay
    grid().RemoveAllGroups();
    std::vector<int> ids;
    grid().GetGroupIds(ids);
    EXPECT_TRUE(ids.empty());
    // An empty grid cannot be grouped.
    grid().DeleteAllItems();
    EXPECT_FALSE(grid().GroupByColumn(ListColumn(Group)));
}
