#include "grid/column_trait.h"
#include "grid/column_trait_combo.h"
#include "grid/column_trait_image.h"
#include "grid/column_trait_text.h"
#include "grid/decimal_text.h"
#include "grid/image_list.h"
#include "grid/row_trait.h"
#include "grid/table_list_ctrl.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/qt_app.h"

#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace grid;
using grid_test::GridWindow;

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// Images of one colour each, 16 x 16.
void AddSolidImages(GridImageList& images, int count) {
    for (int i = 0; i < count; ++i) {
        QPixmap picture(16, 16);
        picture.fill(QColor::fromHsv(i * 40, 200, 200));
        images.Add(picture);
    }
}

class ColumnTraitTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::App(); }
};

}  // namespace

TEST(DecimalTextTest, ReadsLikeTheCLibraryAndSaturates) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"42", 42},
        {"  -17x", -17},
        {"+8", 8},
        {"12a", 12},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"99999999999999999999999", kMax},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
        {"-99999999999999999999999", kMin},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDecimal(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(ColumnTraitTest, TextTraitComparesNumbersThreeWayAndTextsIgnoringCase) {
    CColumnTraitText trait;
    struct Case {
        bool number;
        const char* first;
        const char* second;
        int ascending;  // sign of the ascending answer
    } cases[] = {
        {true, "10", "9", 1},
        {true, "9", "10", -1},
        {true, "abc", "0", 0},
        {true, "-3", "2", -1},
        {true, "2147483647", "-2147483648", 1},  // the difference overflows 32 bits
        {true, "-2147483648", "2147483647", -1},
        {true, "9223372036854775807", "-9223372036854775808", 1},
        {true, "99999999999999999999", "1", 1},
        {false, "abc", "ABC", 0},
        {false, "a", "B", -1},
        {false, "10", "9", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        trait.SetSortFormatNumber(c.number);
        const QString a = QString::fromLatin1(c.first);
        const QString b = QString::fromLatin1(c.second);
        EXPECT_EQ(Sign(trait.OnSortRows(a, b, true)), c.ascending);
        EXPECT_EQ(Sign(trait.OnSortRows(a, b, false)), -c.ascending);
    }
}

TEST_F(ColumnTraitTest, PlainTraitNeverEditsAndComparesEqual) {
    GridWindow w;
    w.grid->InsertHiddenLabelColumn();
    w.grid->InsertItem(0, QStringLiteral("label"));
    CColumnTrait* trait = w.grid->GetColumnTrait(0);
    ASSERT_NE(trait, nullptr);
    EXPECT_EQ(typeid(*trait), typeid(CColumnTrait));
    EXPECT_EQ(trait->OnClickEditStart(*w.grid, 0, 0, QPoint(1, 1), false), 0);
    EXPECT_EQ(trait->OnClickEditStart(*w.grid, 0, 0, QPoint(1, 1), true), 0);
    EXPECT_EQ(trait->OnEditBegin(*w.grid, 0, 0, QPoint(1, 1)), nullptr);
    EXPECT_EQ(trait->OnEditBegin(*w.grid, 0, 0), nullptr);
    EXPECT_EQ(trait->OnSortRows(QStringLiteral("a"), QStringLiteral("z"), true), 0);
    EXPECT_EQ(w.grid->EditCell(0, 0), nullptr);
}

TEST_F(ColumnTraitTest, ImageTraitCyclesRegisteredImagesThroughTheEndOfEditPath) {
    GridWindow w;
    CTableListCtrl& grid = *w.grid;
    GridImageList images;
    AddSolidImages(images, 8);
    grid.SetSmallImageList(&images);
    grid.InsertHiddenLabelColumn();
    auto owned = std::make_unique<CColumnTraitImage>();
    CColumnTraitImage* trait = owned.get();
    trait->AddImageIndex(3, QStringLiteral("three"), true);
    trait->AddImageIndex(5, QStringLiteral("five"), true);
    trait->AddImageIndex(7, QStringLiteral("seven"), true);
    grid.InsertColumnTrait(1, QStringLiteral("Image"), LVCFMT_LEFT, 120, 0, std::move(owned));
    for (int r = 0; r < 2; ++r) grid.InsertItem(r, QString::number(r));
    grid.SetCellImage(0, 1, 7);
    grid.SetCellImage(1, 1, 4);
    w.Show();

    EXPECT_EQ(trait->GetNextImageIndex(grid, 0, 1), 3);
    EXPECT_EQ(trait->GetNextImageIndex(grid, 1, 1), -1);

    EXPECT_EQ(trait->OnEditBeginImage(grid, 0, 1), nullptr);
    EXPECT_EQ(grid.GetCellImage(0, 1), 3);
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("three"));
    EXPECT_EQ(trait->OnEditBeginImage(grid, 1, 1), nullptr);
    EXPECT_EQ(grid.GetCellImage(1, 1), 4);

    // A click on the icon of a cell: with more than one image and toggling, at once.
    QRect icon;
    ASSERT_TRUE(grid.GetCellRect(0, 1, LVIR_ICON, icon));
    EXPECT_EQ(trait->OnClickEditStart(grid, 0, 1, icon.center(), false), 1);
    trait->SetToggleSelection(true);
    EXPECT_EQ(trait->OnClickEditStart(grid, 0, 1, icon.center(), false), 2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, icon.center());
    EXPECT_EQ(grid.GetCellImage(0, 1), 5);
    EXPECT_FALSE(grid.IsCellEditorOpen());

    // An image that is not editable refuses the text editor, not the icon.
    trait->SetImageText(5, QStringLiteral("five"), false);
    QRect label;
    ASSERT_TRUE(grid.GetCellRect(0, 1, LVIR_LABEL, label));
    EXPECT_TRUE(trait->IsCellReadOnly(grid, 0, 1, label.center()));
    EXPECT_TRUE(trait->IsCellReadOnly(grid, 0, 1, kKeyboardPoint));
    EXPECT_FALSE(trait->IsCellReadOnly(grid, 0, 1, icon.center()));
    EXPECT_FALSE(trait->IsCellReadOnly(grid, 1, 1, label.center()));
}

TEST_F(ColumnTraitTest, ComboCellIconOpensNothingUnlessIconClickBeginsEdit) {
    GridWindow w;
    CTableListCtrl& grid = *w.grid;
    GridImageList images;
    AddSolidImages(images, 1);
    grid.SetSmallImageList(&images);
    grid_test::BuildParamGrid(grid, 1, 3);
    grid.SetCellImage(1, grid_test::ListColumn(SetValue), 0);
    w.Show();
    auto* combo = dynamic_cast<CColumnTraitCombo*>(grid.GetColumnTrait(grid_test::ListColumn(SetValue)));
    ASSERT_NE(combo, nullptr);
    QRect icon;
    QRect label;
    ASSERT_TRUE(grid.GetCellRect(1, grid_test::ListColumn(SetValue), LVIR_ICON, icon));
    ASSERT_TRUE(grid.GetCellRect(1, grid_test::ListColumn(SetValue), LVIR_LABEL, label));
    EXPECT_EQ(grid.EditCell(1, grid_test::ListColumn(SetValue), icon.center()), nullptr);
    combo->SetIconClickBeginEdit(true);
    QWidget* editor = grid.EditCell(1, grid_test::ListColumn(SetValue), icon.center());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Escape);
    QApplication::processEvents();
    combo->SetIconClickBeginEdit(false);
    w.Activate();
    editor = grid.EditCell(1, grid_test::ListColumn(SetValue), label.center());
    EXPECT_NE(editor, nullptr);
    QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Escape);
}

TEST_F(ColumnTraitTest, EditRectangleGrowsInLowRowsAndKeepsTallRows) {
    GridWindow w;
    CTableListCtrl& grid = *w.grid;
    grid.InsertHiddenLabelColumn();
    grid.InsertColumnTrait(1, QStringLiteral("a"), LVCFMT_LEFT, 100, 0, nullptr);
    grid.InsertColumnTrait(2, QStringLiteral("b"), LVCFMT_LEFT, 100, 1, nullptr);
    grid.InsertItem(0, QStringLiteral("0"));
    w.Show();
    auto* text = dynamic_cast<CColumnTraitText*>(grid.GetColumnTrait(2));
    ASSERT_NE(text, nullptr);
    const int least = text->GetCellFontHeight(grid) + 2 * SM_CXEDGE;

    QRect cell;
    ASSERT_TRUE(grid.GetCellRect(0, 2, LVIR_LABEL, cell));
    QRect edit = text->GetCellEditRect(grid, 0, 2);
    EXPECT_EQ(edit.top(), cell.top());
    EXPECT_EQ(edit.height(), std::max(least, cell.height()));
    EXPECT_EQ(edit.left(), cell.left() - SM_CXBORDER);  // not the first visible column
    EXPECT_EQ(edit.right(), cell.right());

    // Tall rows (large images) keep their height.
    GridImageList tall;
    tall.Create(QSize(16, 60));
    grid.SetSmallImageList(&tall);
    ASSERT_TRUE(grid.GetCellRect(0, 2, LVIR_LABEL, cell));
    ASSERT_GT(cell.height(), least);
    edit = text->GetCellEditRect(grid, 0, 2);
    EXPECT_EQ(edit.height(), cell.height());
}

TEST_F(ColumnTraitTest, TextTraitPostPaintRestoresTheRecordsColours) {
    GridWindow w;
    w.grid->InsertHiddenLabelColumn();
    w.grid->InsertColumnTrait(1, QStringLiteral("a"), LVCFMT_LEFT, 100, 0, nullptr);
    w.grid->InsertItem(0, QStringLiteral("0"));
    CColumnTraitText trait;
    for (bool coloured : {false, true}) {
        trait.text_color_ = coloured ? Rgb(1, 2, 3) : kColorUnset;
        trait.back_color_ = coloured ? Rgb(4, 5, 6) : kColorUnset;
        ListCustomDraw draw;
        draw.dwItemSpec = 0;
        draw.iSubItem = 1;
        draw.clrText = Rgb(200, 5, 5);
        draw.clrTextBk = Rgb(250, 240, 210);
        draw.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        std::uint32_t result = 0;
        trait.OnCustomDraw(*w.grid, draw, result);
        if (coloured) {
            EXPECT_EQ(draw.clrText, Rgb(1, 2, 3));
            EXPECT_EQ(draw.clrTextBk, Rgb(4, 5, 6));
            EXPECT_TRUE(result & CDRF_NOTIFYPOSTPAINT);
        } else {
            EXPECT_EQ(draw.clrText, Rgb(200, 5, 5));
            EXPECT_EQ(result, 0u);
        }
        draw.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
        trait.OnCustomDraw(*w.grid, draw, result);
        EXPECT_EQ(draw.clrText, Rgb(200, 5, 5));
        EXPECT_EQ(draw.clrTextBk, Rgb(250, 240, 210));
    }
}

TEST_F(ColumnTraitTest, RowTraitAlternatesColoursAndTheGridHasTheLastWord) {
    GridWindow w;
    grid_test::BuildParamGrid(*w.grid, 1, 4);
    CRowTraitText trait;
    trait.SetRowColor(Rgb(10, 10, 10), Rgb(20, 20, 20));
    trait.SetAltRowColor(Rgb(30, 30, 30), Rgb(40, 40, 40));
    w.grid->GetModel().SetModelMode(2);  // the grid writes no colours
    for (int row = 0; row < 4; ++row) {
        ListCustomDraw draw;
        draw.dwItemSpec = row;
        draw.dwDrawStage = CDDS_ITEMPREPAINT;
        std::uint32_t result = 0;
        trait.OnCustomDraw(*w.grid, draw, result);
        EXPECT_EQ(draw.clrText, row % 2 ? Rgb(30, 30, 30) : Rgb(10, 10, 10)) << row;
        EXPECT_EQ(draw.clrTextBk, row % 2 ? Rgb(40, 40, 40) : Rgb(20, 20, 20)) << row;
    }
    w.grid->GetModel().SetModelMode(1);
    w.grid->GetModel().SetRowState(1, "highlight");
    ListCustomDraw draw;
    draw.dwItemSpec = 1;
    draw.dwDrawStage = CDDS_ITEMPREPAINT;
    std::uint32_t result = 0;
    trait.OnCustomDraw(*w.grid, draw, result);
    EXPECT_EQ(draw.clrText, Rgb(200, 5, 5));
    EXPECT_EQ(draw.clrTextBk, Rgb(250, 240, 210));
}

TEST_F(ColumnTraitTest, StateImagesAreAppendedAndCheckBoxesSwitchedOffAgain) {
    GridWindow w;
    CTableListCtrl& grid = *w.grid;
    GridImageList images;
    AddSolidImages(images, 1);
    ASSERT_FALSE(grid.GetExtendedStyle() & LVS_EX_CHECKBOXES);
    EXPECT_EQ(CColumnTraitImage::AppendStateImages(grid, images), 1);
    EXPECT_EQ(images.GetImageCount(), 3);
    EXPECT_EQ(grid.GetSmallImageList(), &images);
    EXPECT_FALSE(grid.GetExtendedStyle() & LVS_EX_CHECKBOXES);
    EXPECT_TRUE(grid.GetExtendedStyle() & LVS_EX_SUBITEMIMAGES);
    // The empty and the ticked box differ.
    EXPECT_NE(images.GetImage(1)->toImage(), images.GetImage(2)->toImage());
}

TEST_F(ColumnTraitTest, CheckBoxClickAppliesToEverySelectedRow) {
    GridWindow w;
    CTableListCtrl& grid = *w.grid;
    grid.SetExtendedStyle(grid.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    auto owned = std::make_unique<CColumnTraitImage>();
    owned->SetToggleSelection(true);
    CColumnTraitImage* trait = owned.get();
    grid.InsertColumnTrait(0, QStringLiteral("Check"), LVCFMT_LEFT, 120, 0, std::move(owned));
    for (int r = 0; r < 4; ++r) grid.InsertItem(r, QStringLiteral("row %1").arg(r));
    w.Show();
    for (int r : {0, 1, 3}) grid.SelectRow(r, true);
    grid.SetCheck(3, true);

    // The box of row 1: the list ticks it, then the other selected rows follow.
    QRect label;
    ASSERT_TRUE(grid.GetCellRect(1, 0, LVIR_LABEL, label));
    const QPoint box(label.left() - 6, label.center().y());
    EXPECT_EQ(trait->OnClickEditStart(grid, 1, 0, box, false), 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_TRUE(grid.GetCheck(1));
    EXPECT_TRUE(grid.GetCheck(0));
    EXPECT_TRUE(grid.GetCheck(3));
    EXPECT_FALSE(grid.GetCheck(2));  // not selected
    for (int r : {0, 1, 3}) EXPECT_TRUE(grid.IsRowSelected(r)) << r;
    EXPECT_FALSE(grid.IsRowSelected(2));
}
