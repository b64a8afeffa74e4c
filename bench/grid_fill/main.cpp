// Grid fill and paint benchmark: the motor-driver parameter table (113 rows)
// set up and filled the way the parameter page does it, then painted whole
// into an offscreen image. A QTreeWidget holding the same texts is the
// reference measured in the same run. The grouped grid, grouped by the
// table's group column, is measured beside a QTreeWidget holding the same
// texts as a two-level tree (one parent per group).

#include "grid/model_columns.h"
#include "grid/row_trait.h"
#include "grid/table_list_ctrl.h"
#include "grid/table_list_ctrl_groups.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kTableType = 4;  // first motor-driver family: 113 rows
constexpr Language kLanguage = Language::English;
constexpr int kColumns = 12;
constexpr QSize kSize(1700, 2600);  // every row on screen

using Clock = std::chrono::steady_clock;

double MillisecondsPer(int runs, const std::function<void()>& step) {
    step();  // warm-up
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

QString Shown(const std::string& text) { return QString::fromStdString(LanguageSide(text, kLanguage)); }

void SetUpColumns(CTableListCtrl& grid) {
    ParamTableModel& model = grid.GetModel();
    model.SetLanguage(kLanguage);
    model.SetModelMode(1);
    model.SetTableType(kTableType);
    grid.SetDefaultRowTrait(std::make_unique<CRowTraitThemed>());
    grid.EnableVisualStyles(false);
    grid.InsertHiddenLabelColumn();
    InsertModelColumns(grid, model.Catalogue().ColumnWidthSets[2]);
}

void FillGrid(CTableListCtrl& grid) {
    ParamTableModel& model = grid.GetModel();
    grid.hide();
    grid.DeleteAllItems();
    model.FillRows();
    for (unsigned r = 0; r < model.GetRowCount(); ++r) {
        const int item = grid.InsertItem(grid.GetItemCount(), QString::fromStdString(model.GetCellText(r, PN)));
        grid.SetItemText(item, 0, QString::number(r));
        for (int c = 0; c < kColumns; ++c) grid.SetItemText(item, c + 1, Shown(model.GetCellText(r, c)));
        // Every other row changed, so both row colours are drawn.
        model.SetRowState(r, r % 2 ? "highlight" : "");
    }
    for (int c = 0; c <= kColumns; ++c) grid.SetColumnWidth(c, grid::LVSCW_AUTOSIZE_USEHEADER);
    grid.show();
}

void FillReference(QTreeWidget& tree, const ParamTableModel& model) {
    tree.hide();
    tree.clear();
    QList<QTreeWidgetItem*> items;
    for (unsigned r = 0; r < model.GetRowCount(); ++r) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < kColumns; ++c) item->setText(c, Shown(model.GetCellText(r, c)));
        items.append(item);
    }
    tree.addTopLevelItems(items);
    for (int c = 0; c < kColumns; ++c) tree.resizeColumnToContents(c);
    tree.show();
}

// The grouped grid filled as the page fills it, then grouped by its group column.
void FillGrouped(CTableListCtrlGroups& grid) {
    FillGrid(grid);
    grid.GroupByColumn(Group + 1);
}

void FillTwoLevelReference(QTreeWidget& tree, const ParamTableModel& model) {
    tree.hide();
    tree.clear();
    QList<QTreeWidgetItem*> groups;
    std::map<QString, QTreeWidgetItem*> parentOf;
    for (unsigned r = 0; r < model.GetRowCount(); ++r) {
        const QString group = Shown(model.GetCellText(r, Group));
        QTreeWidgetItem*& parent = parentOf[group];
        if (!parent) {
            parent = new QTreeWidgetItem;
            parent->setText(0, group);
            parent->setFirstColumnSpanned(true);
            groups.append(parent);
        }
        auto* item = new QTreeWidgetItem(parent);
        for (int c = 0; c < kColumns; ++c) item->setText(c, Shown(model.GetCellText(r, c)));
    }
    tree.addTopLevelItems(groups);
    for (QTreeWidgetItem* group : groups) group->setFirstColumnSpanned(true);
    tree.expandAll();
    for (int c = 0; c < kColumns; ++c) tree.resizeColumnToContents(c);
    tree.show();
}

void Paint(QWidget& widget, QImage& image) {
    QPainter painter(&image);
    widget.render(&painter);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    const double construct = MillisecondsPer(runs, [] { CTableListCtrl grid; });

    CTableListCtrl grid;
    grid.resize(kSize);
    SetUpColumns(grid);
    FillGrid(grid);
    if (grid.GetItemCount() != 113) {
        std::fprintf(stderr, "expected 113 rows, got %d\n", grid.GetItemCount());
        return 1;
    }

    QTreeWidget tree;
    tree.setColumnCount(kColumns);
    tree.setRootIsDecorated(false);
    tree.setUniformRowHeights(true);
    tree.resize(kSize);

    QImage image(kSize, QImage::Format_RGB32);
    const double fill = MillisecondsPer(runs, [&] { FillGrid(grid); });
    const double paint = MillisecondsPer(runs, [&] { Paint(grid, image); });
    const double fillRef = MillisecondsPer(runs, [&] { FillReference(tree, grid.GetModel()); });
    const double paintRef = MillisecondsPer(runs, [&] { Paint(tree, image); });

    CTableListCtrlGroups grouped;
    grouped.resize(kSize);
    SetUpColumns(grouped);
    FillGrouped(grouped);
    std::vector<int> groupIds;
    grouped.GetGroupIds(groupIds);
    QTreeWidget twoLevel;
    twoLevel.setColumnCount(kColumns);
    twoLevel.setUniformRowHeights(true);
    twoLevel.resize(kSize);
    const double fillGrouped = MillisecondsPer(runs, [&] { FillGrouped(grouped); });
    const double paintGrouped = MillisecondsPer(runs, [&] { Paint(grouped, image); });
    const double fillTree = MillisecondsPer(runs, [&] { FillTwoLevelReference(twoLevel, grouped.GetModel()); });
    const double paintTree = MillisecondsPer(runs, [&] { Paint(twoLevel, image); });

    std::printf("grid_fill: %d rows x %d columns, %d runs\n", grid.GetItemCount(), kColumns + 1, runs);
    std::printf("  construct grid (model and catalogue): %8.3f ms\n", construct);
    std::printf("  fill:   grid %8.3f ms   reference %8.3f ms   ratio %6.2f\n", fill, fillRef, fill / fillRef);
    std::printf("  paint:  grid %8.3f ms   reference %8.3f ms   ratio %6.2f\n", paint, paintRef, paint / paintRef);
    std::printf("grouped grid: %d rows in %zu groups by the group column\n", grouped.GetItemCount(), groupIds.size());
    std::printf("  fill+group: grid %8.3f ms   two-level tree %8.3f ms   ratio %6.2f\n", fillGrouped, fillTree,
                fillGrouped / fillTree);
    std::printf("  paint:      grid %8.3f ms   two-level tree %8.3f ms   ratio %6.2f\n", paintGrouped, paintTree,
                paintGrouped / paintTree);
    return 0;
}
