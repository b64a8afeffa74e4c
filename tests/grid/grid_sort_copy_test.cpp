// Heading-click sorting, copying the selection, the header's column menu,
// the column-state store and dragging rows.

#include "grid/column_trait_combo.h"
#include "grid/column_trait_text.h"
#include "grid/state/column_state_section.h"
#include "grid/table_list_ctrl.h"
#include "grid/traits/column_trait_date_time.h"
#include "tests/grid/grid_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

using namespace grid;
using grid_test::GridWindow;
using grid_test::ListColumn;

namespace {

using Local = CColumnStateSectionDefault::CColumnStateSectionLocal;

void ClickHeading(CTableListCtrl& grid, int column) {
    QHeaderView* head = grid.header();
    const QPoint point(head->sectionViewportPosition(column) + head->sectionSize(column) / 2, head->height() / 2);
    QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

QStringList ColumnTexts(CTableListCtrl& grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid.GetItemCount(); ++row) texts << grid.GetItemText(row, column);
    return texts;
}

// Answers the next menu with the item of a text and keeps the menu's item texts.
struct MenuPicker {
    QString choice;
    QStringList seen;
    QStringList checked;
    CTableListCtrl::MenuTracker Tracker() {
        return [this](QMenu& menu, QPoint) {
            seen.clear();
            checked.clear();
            int id = 0;
            for (QAction* action : menu.actions()) {
                if (action->isSeparator()) continue;
                seen << action->text();
                if (action->isChecked()) checked << action->text();
                if (action->text() == choice && action->isEnabled()) id = action->data().toInt();
            }
            return id;
        };
    }
};

void OpenHeaderMenu(CTableListCtrl& grid, int column) {
    QHeaderView* head = grid.header();
    const QPoint point(head->sectionViewportPosition(column) + head->sectionSize(column) / 2, head->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, head->viewport()->mapToGlobal(point));
    QApplication::sendEvent(head->viewport(), &event);
}

}  // namespace

TEST(GridSort, HeadingClicksSortByEachTraitKindAndMoveTheArrow) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 4, -1);
    w.Show();
    CTableListCtrl& grid = *w.grid;
    const int pn = ListColumn(PN);
    auto* pnTrait = dynamic_cast<CColumnTraitText*>(grid.GetColumnTrait(pn));
    ASSERT_NE(pnTrait, nullptr);

    // Register numbers as numbers: 10 before 100, then reversed by a second click.
    pnTrait->SetSortFormatNumber(true);
    ClickHeading(grid, pn);
    QStringList numbers = ColumnTexts(grid, pn);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end(),
                               [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); }));
    EXPECT_EQ(grid.GetSortArrowColumn(), pn);
    EXPECT_TRUE(grid.GetSortArrowAscending());
    EXPECT_EQ(grid.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickHeading(grid, pn);
    numbers = ColumnTexts(grid, pn);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end(),
                               [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); }));
    EXPECT_FALSE(grid.GetSortArrowAscending());

    // The same numbers as texts: "100" before "20".
    pnTrait->SetSortFormatNumber(false);
    const int name = ListColumn(Name);
    ClickHeading(grid, name);  // another column first: ascending, arrow moves
    EXPECT_EQ(grid.GetSortArrowColumn(), name);
    EXPECT_TRUE(grid.GetSortArrowAscending());
    ClickHeading(grid, pn);
    const QStringList texts = ColumnTexts(grid, pn);
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
    EXPECT_LT(texts.indexOf(QStringLiteral("100")), texts.indexOf(QStringLiteral("20")));
    // Each row moved whole: its label still names the catalogue row of its register.
    for (int row = 0; row < grid.GetItemCount(); ++row) {
        const unsigned modelRow = grid.GetItemText(row, 0).toUInt();
        EXPECT_EQ(grid.GetItemText(row, pn).toStdString(), grid.GetModel().GetCellText(modelRow, PN));
    }

    // A column that is not sortable ignores the click.
    grid.GetColumnTrait(name)->column_state_.Sortable = false;
    const QStringList before = ColumnTexts(grid, name);
    ClickHeading(grid, name);
    EXPECT_EQ(ColumnTexts(grid, name), before);
    EXPECT_EQ(grid.GetSortArrowColumn(), pn);
}

TEST(GridSort, ComboAndDateTimeColumnsSortThroughTheirTraits) {
    GridWindow w;
    grid_test::BuildTraceGrid(*w.grid, 4);
    w.Show();
    CTableListCtrl& grid = *w.grid;
    const int scale = ListColumn(YScale);
    ASSERT_NE(dynamic_cast<CColumnTraitCombo*>(grid.GetColumnTrait(scale)), nullptr);
    ClickHeading(grid, scale);
    const QStringList scales = ColumnTexts(grid, scale);
    EXPECT_TRUE(std::is_sorted(scales.begin(), scales.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
    EXPECT_EQ(grid.GetSortArrowColumn(), scale);

    // Dates in different forms sort by their moment; text that is no date sorts as 1970.
    GridWindow d;
    CTableListCtrl& dates = *d.grid;
    dates.InsertHiddenLabelColumn();
    dates.InsertColumnTrait(1, QStringLiteral("When"), LVCFMT_LEFT, 200, -1, std::make_unique<CColumnTraitDateTime>());
    const QStringList when = {QStringLiteral("2024-03-01 08:00:00"), QStringLiteral("no date"),
                              QStringLiteral("2023/12/31 23:59:59"), QStringLiteral("1.2.2024 10:00:00"),
                              QStringLiteral("1969-07-20 20:17:00")};
    for (const QString& text : when) dates.SetItemText(dates.InsertItem(dates.GetItemCount(), text), 1, text);
    d.Show();
    ClickHeading(dates, 1);
    EXPECT_EQ(ColumnTexts(dates, 1),
              (QStringList{QStringLiteral("1969-07-20 20:17:00"), QStringLiteral("no date"),
                           QStringLiteral("2023/12/31 23:59:59"), QStringLiteral("1.2.2024 10:00:00"),
                           QStringLiteral("2024-03-01 08:00:00")}));
    ClickHeading(dates, 1);
    EXPECT_EQ(ColumnTexts(dates, 1).front(), QStringLiteral("2024-03-01 08:00:00"));
    EXPECT_FALSE(dates.GetSortArrowAscending());
}

TEST(GridCopy, SelectionTextFollowsTheShownColumnsInDisplayOrder) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 4);
    w.Show();
    CTableListCtrl& grid = *w.grid;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("untouched"));
    auto copy = [&] { QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier); };

    // No selection: the clipboard stays.
    grid.SelectRow(-1, false);
    grid.setFocus();
    copy();
    EXPECT_EQ(clipboard->text(), QStringLiteral("untouched"));

    // Hide "Description", move "Unit" to the front of the shown columns.
    ASSERT_TRUE(grid.ShowColumn(ListColumn(Description), false));
    std::vector<int> order = grid.GetColumnOrderArray();
    order.erase(std::find(order.begin(), order.end(), ListColumn(Unit)));
    order.insert(order.begin() + 2, ListColumn(Unit));
    grid.SetColumnOrderArray(order);

    grid.SelectRow(1, true);
    grid.SelectRow(3, true);
    copy();
    const QStringList lines = clipboard->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    const QStringList headings = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(headings.size(), 11);  // twelve columns less the hidden one; no label column
    EXPECT_EQ(headings[0], grid.GetColumnHeading(ListColumn(Unit)));
    EXPECT_FALSE(headings.contains(grid.GetColumnHeading(ListColumn(Description))));
    const QStringList row3 = lines[2].split(QLatin1Char('\t'));
    EXPECT_EQ(row3[0], grid.GetItemText(3, ListColumn(Unit)));
    EXPECT_EQ(row3[1], grid.GetItemText(3, ListColumn(PN)));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t'))[2], grid.GetItemText(1, ListColumn(Group)));

    // One selected row with a focus cell: that cell alone.
    grid.SelectRow(-1, false);
    grid.SelectRow(2, true);
    grid.SetFocusCell(ListColumn(Name));
    copy();
    EXPECT_EQ(clipboard->text(), grid.GetItemText(2, ListColumn(Name)));
}

TEST(GridColumnMenu, HidesAndShowsColumnsBackAtTheirPlacesWithTheirWidths) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 3);
    w.Show();
    CTableListCtrl& grid = *w.grid;
    MenuPicker picker;
    grid.SetMenuTracker(picker.Tracker());

    OpenHeaderMenu(grid, ListColumn(Name));
    // The twelve model columns, all ticked; the label column is not listed.
    EXPECT_EQ(picker.seen.size(), 12);
    EXPECT_EQ(picker.checked.size(), 12);

    const std::vector<int> order = grid.GetColumnOrderArray();
    const int nameWidth = grid.GetColumnWidth(ListColumn(Name));
    const int unitWidth = grid.GetColumnWidth(ListColumn(Unit));
    picker.choice = grid.GetColumnHeading(ListColumn(Name));
    OpenHeaderMenu(grid, ListColumn(PN));
    EXPECT_FALSE(grid.IsColumnVisible(ListColumn(Name)));
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(Name)), 0);
    EXPECT_EQ(grid.GetColumnOrder(ListColumn(Name)), 0);
    picker.choice = grid.GetColumnHeading(ListColumn(Unit));
    OpenHeaderMenu(grid, ListColumn(PN));
    EXPECT_FALSE(grid.IsColumnVisible(ListColumn(Unit)));
    EXPECT_EQ(picker.checked.size(), 11);

    // Shown again in the opposite order: both at their former places and widths.
    for (int column : {ListColumn(Unit), ListColumn(Name)}) {
        picker.choice = grid.GetColumnHeading(column);
        OpenHeaderMenu(grid, ListColumn(PN));
    }
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(Name)), nameWidth);
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(Unit)), unitWidth);
    EXPECT_EQ(grid.GetColumnOrderArray(), order);

    // An always-visible column cannot be hidden; an always-hidden one not shown.
    grid.GetColumnTrait(ListColumn(PN))->column_state_.AlwaysVisible = true;
    EXPECT_FALSE(grid.ShowColumn(ListColumn(PN), false));
    EXPECT_FALSE(grid.ShowColumn(0, true));
}

TEST(GridColumnState, SavedLayoutsReloadAndHostileStoresAreTamed) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 3);
    w.Show();
    CTableListCtrl& grid = *w.grid;
    // Save, change, load: the saved layout comes back.
    Local saved("Params");
    grid.ShowColumn(ListColumn(Unit), false);
    grid.SetColumnWidth(ListColumn(Name), 222);
    grid.SaveState(saved);
    EXPECT_EQ(saved.GetIntSetting("ColumnCount", -1), 11);
    grid.ShowColumn(ListColumn(Unit), true);
    grid.SetColumnWidth(ListColumn(Name), 90);
    grid.LoadState(saved);
    EXPECT_FALSE(grid.IsColumnVisible(ListColumn(Unit)));
    EXPECT_EQ(grid.GetColumnWidth(ListColumn(Name)), 222);
    EXPECT_FALSE(grid.IsColumnVisible(0));

    // A hostile store: a huge count, texts that are no numbers, widths far
    // outside the column's limits. It loads at once and places what it can.
    Local hostile("Params");
    hostile.SetSetting("ColumnCount", "2000000000");
    auto data = [&](int column) { return std::to_string(grid.GetColumnData(column)); };
    hostile.SetSetting("ColumnData_0", data(3));
    hostile.SetSetting("ColumnWidth_0", "99999999");
    hostile.SetSetting("ColumnData_1", "four");
    hostile.SetSetting("ColumnWidth_1", "12");
    hostile.SetSetting("ColumnData_2", data(5));
    hostile.SetSetting("ColumnWidth_2", "-50");
    hostile.SetSetting("ColumnData_3", data(2));
    hostile.SetSetting("ColumnWidth_3", "1e9");
    grid.GetColumnTrait(3)->column_state_.MaxWidth = 300;
    grid.GetColumnTrait(5)->column_state_.MinWidth = 40;
    const auto start = std::chrono::steady_clock::now();
    grid.LoadState(hostile);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(grid.IsColumnVisible(3));
    EXPECT_TRUE(grid.IsColumnVisible(5));
    EXPECT_TRUE(grid.IsColumnVisible(2));
    EXPECT_EQ(grid.GetColumnWidth(3), 300);  // clamped to the column's maximum
    EXPECT_EQ(grid.GetColumnWidth(5), 40);   // and minimum
    EXPECT_GT(grid.GetColumnWidth(2), 0);    // a width that is no number leaves the width
    EXPECT_FALSE(grid.IsColumnVisible(4));
    const std::vector<int> order = grid.GetColumnOrderArray();
    EXPECT_EQ(std::vector<int>(order.end() - 3, order.end()), (std::vector<int>{3, 5, 2}));
}

TEST(GridColumnState, ProfilesAndResetComeThroughTheHeaderMenu) {
    // A profile store in memory.
    class MemoryProfiles : public CColumnStateSectionProfiles {
    public:
        MemoryProfiles() : CColumnStateSectionProfiles("Params") {}
        std::string ReadSetting(const std::string& s, const std::string& n, const std::string& d) override {
            const auto found = data.find(s + "/" + n);
            return found == data.end() ? d : found->second;
        }
        void WriteSetting(const std::string& s, const std::string& n, const std::string& v) override {
            data[s + "/" + n] = v;
        }
        void RemoveSection(const std::string& s) override {
            for (auto it = data.begin(); it != data.end();)
                it = it->first.rfind(s + "/", 0) == 0 ? data.erase(it) : std::next(it);
        }
        std::map<std::string, std::string> data;
    };
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 3);
    w.Show();
    CTableListCtrl& grid = *w.grid;
    auto* store = new MemoryProfiles;
    store->AddProfile("Narrow");
    store->AddProfile("Wide");
    grid.SetupColumnConfig(store, true);  // the grid's layout becomes the default
    MenuPicker picker;
    grid.SetMenuTracker(picker.Tracker());

    // The column list, the profile submenu and the reset entry.
    picker.choice = grid.GetColumnHeading(ListColumn(Unit));
    OpenHeaderMenu(grid, ListColumn(PN));
    EXPECT_TRUE(picker.seen.contains(QStringLiteral("Column Profiles")));
    EXPECT_TRUE(picker.seen.contains(QStringLiteral("Reset columns")));
    EXPECT_FALSE(grid.IsColumnVisible(ListColumn(Unit)));
    EXPECT_EQ(store->GetIntSetting("ColumnCount", -1), 11);  // saved as it changed

    grid.SwitchColumnProfile(QStringLiteral("Wide"));
    EXPECT_EQ(store->GetActiveProfile(), "Wide");
    picker.choice = QStringLiteral("Reset columns");
    OpenHeaderMenu(grid, ListColumn(PN));
    EXPECT_TRUE(grid.IsColumnVisible(ListColumn(Unit)));
    grid.SwitchColumnProfile(QStringLiteral("Narrow"));
    EXPECT_FALSE(grid.IsColumnVisible(ListColumn(Unit)));
}

TEST(GridDrag, OwnRowsMoveByADropAndOutsideDropsAreRefused) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 8);
    w.Show();
    CTableListCtrl& grid = *w.grid;
    auto labels = [&] { return ColumnTexts(grid, 0); };

    // Rows 1 and 2 dragged onto row 5: they follow it, in their order.
    grid.SelectRow(1, true);
    grid.SelectRow(2, true);
    QString dragged;
    const QPoint target = grid_test::CellCentre(grid, 5, ListColumn(Name));
    grid.SetDragRunner([&](QDrag& drag, Qt::DropActions actions) {
        dragged = drag.mimeData()->text();
        EXPECT_TRUE(grid.IsDragSourceSelf());
        QDragEnterEvent enter(target, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &enter);
        QDragMoveEvent move(target, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
        EXPECT_EQ(grid.GetHotItem(), 5);
        EXPECT_TRUE(grid.GetDragMarks(5) & LVIS_DROPHILITED);
        QDropEvent drop(target, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &drop);
        return drop.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction;
    });
    grid.OnBeginDrag();
    EXPECT_FALSE(grid.IsDragSourceSelf());
    EXPECT_EQ(dragged.split(QStringLiteral("\r\n")).size(), 2);
    EXPECT_EQ(labels(), (QStringList{"0", "3", "4", "5", "1", "2", "6", "7"}));
    EXPECT_EQ(grid.GetFocusRow(), 5);
    EXPECT_EQ(grid.GetHotItem(), -1);

    // Text from elsewhere: the row under it is marked, the drop refused.
    QMimeData outside;
    outside.setText(QStringLiteral("from another program"));
    const QStringList before = labels();
    const QPoint over = grid_test::CellCentre(grid, 2, ListColumn(Name));
    QDragEnterEvent enter(over, Qt::CopyAction | Qt::MoveAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(over, Qt::CopyAction | Qt::MoveAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    EXPECT_EQ(grid.GetHotItem(), 2);
    grid.SelectRow(0, true);
    QDropEvent drop(over, Qt::CopyAction | Qt::MoveAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(labels(), before);
}

TEST(GridDrag, DraggingNearTheBottomEdgeScrollsOnATimer) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 4, -1);
    w.Show();
    CTableListCtrl& grid = *w.grid;
    QMimeData outside;
    outside.setText(QStringLiteral("x"));
    const QPoint nearBottom(50, grid.viewport()->height() - 3);
    QDragEnterEvent enter(nearBottom, Qt::MoveAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &enter);
    QDragMoveEvent move(nearBottom, Qt::MoveAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);  // nothing before the first step
    QTRY_VERIFY_WITH_TIMEOUT(grid.verticalScrollBar()->value() > 0, 2000);
    QDragLeaveEvent leave;
    QApplication::sendEvent(grid.viewport(), &leave);
    const int stopped = grid.verticalScrollBar()->value();
    QTest::qWait(250);
    EXPECT_EQ(grid.verticalScrollBar()->value(), stopped);
}
