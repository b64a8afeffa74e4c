#include "grid/cell_editor_combo_box.h"
#include "grid/column_trait_combo.h"
#include "grid/table_list_ctrl.h"
#include "platform/qt/combo_access.h"
#include "tests/grid/grid_fixture.h"
#include "tests/support/qt_app.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace grid;
using grid_test::GridWindow;
using grid_test::ListColumn;

namespace {

// The I/O module table: rows 0 to 15 take a free number from 0 to 255, rows
// 16 to 31 a choice of "0=OFF" and "1=Freeze".
constexpr int kFreeNumberRow = 2;
constexpr int kChoiceRow = 20;

class GridEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid_test::BuildParamGrid(*w.grid, 1, -1);
        grid().SetItemText(kFreeNumberRow, ListColumn(SetValue), QStringLiteral("4"));
        grid().SetItemText(kFreeNumberRow, ListColumn(CurrentValue), QStringLiteral("4"));
        grid().SetItemText(kChoiceRow, ListColumn(SetValue), QStringLiteral("1=Freeze"));
        grid().SetItemText(kChoiceRow, ListColumn(CurrentValue), QStringLiteral("1=Freeze"));
        QObject::connect(w.grid, &CTableListCtrl::endLabelEdit, w.grid,
                         [this](const ListDisplayInfo& info) { ends.push_back(info.item); });
        w.Show();
    }

    CTableListCtrl& grid() { return *w.grid; }

    // Opens the set-value editor of a row with a click, as the user does.
    CCellEditorComboBox* ClickEditor(int row) {
        w.Activate();
        grid().EnsureVisible(row, false);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid_test::CellCentre(grid(), row, ListColumn(SetValue)));
        return qobject_cast<CCellEditorComboBox*>(grid().GetCellEditor());
    }

    static void Settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    void TypeFreeNumber(CCellEditorComboBox* editor, const QString& text) {
        ASSERT_NE(editor->lineEdit(), nullptr);
        editor->lineEdit()->selectAll();
        QTest::keyClick(editor->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty()) QTest::keyClicks(editor->lineEdit(), text);
    }

    // The last announcement of the grid's window, as a screen reader gets it.
    QString Announced() const {
        for (QWidget* child : w.grid->window()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
            if (face != nullptr && face->role() == QAccessible::Notification) return face->text(QAccessible::Name);
        }
        return {};
    }

    std::string RowState(int row) { return grid().GetModel().GetRowState(static_cast<unsigned>(row)); }
    QString SetValueText(int row) { return grid().GetItemText(row, ListColumn(SetValue)); }

    // The reports outlive the grid, whose editors may still report while it goes.
    std::vector<ListItemRecord> ends;
    GridWindow w;
};

}  // namespace

TEST_F(GridEditTest, ClickOpensTheEditorShownAndFocusedOverTheCell) {
    CCellEditorComboBox* editor = ClickEditor(kFreeNumberRow);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(grid().IsCellEditorOpen());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(editor->parentWidget(), grid().viewport());
    EXPECT_TRUE(editor->isEditable());
    EXPECT_EQ(editor->EditorText(), QStringLiteral("4"));
    EXPECT_EQ(editor->min_text_, QStringLiteral("0"));
    EXPECT_EQ(editor->max_text_, QStringLiteral("255"));
    QRect cell;
    grid().GetCellRect(kFreeNumberRow, ListColumn(SetValue), LVIR_BOUNDS, cell);
    EXPECT_TRUE(cell.adjusted(-2, -2, 2, 2).contains(editor->geometry().topLeft()));
    // The set value of the row is the only edited column.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid_test::CellCentre(grid(), 5, ListColumn(Name)));
    Settle();
    EXPECT_FALSE(grid().IsCellEditorOpen());
}

TEST_F(GridEditTest, EndOfEditSetsRowStateAndCellText) {
    struct Case {
        int row;
        const char* choice;   // typed into a free-number box, or the option picked
        const char* current;  // the row's current value
        const char* cell;     // the set value afterwards
        const char* state;
    } cases[] = {
        {kFreeNumberRow, "4", "4", "4", ""},
        {kFreeNumberRow, "5", "4", "5", "highlight"},
        {kFreeNumberRow, "300", "255", "255", ""},
        {kFreeNumberRow, "300", "4", "255", "highlight"},
        {kFreeNumberRow, "12", "12", "12", ""},
        {kChoiceRow, "0=OFF", "1=Freeze", "0=OFF", "highlight"},
        {kChoiceRow, "1=Freeze", "1=Freeze", "1=Freeze", ""},
        {kChoiceRow, "0=OFF", "0=OFF", "0=OFF", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " / " + c.current);
        grid().SetItemText(c.row, ListColumn(CurrentValue), QString::fromUtf8(c.current));
        grid().GetModel().SetRowState(static_cast<unsigned>(c.row), c.state[0] ? "" : "highlight");
        CCellEditorComboBox* editor = ClickEditor(c.row);
        ASSERT_NE(editor, nullptr);
        if (c.row == kFreeNumberRow) {
            TypeFreeNumber(editor, QString::fromUtf8(c.choice));
            QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Return);
        } else {
            const int index = editor->findText(QString::fromUtf8(c.choice));
            ASSERT_GE(index, 0);
            // Pick it in the dropped list.
            ASSERT_TRUE(editor->view()->isVisible());
            editor->view()->setCurrentIndex(editor->model()->index(index, 0));
            QTest::keyClick(editor->view(), Qt::Key_Return);
        }
        Settle();
        EXPECT_FALSE(grid().IsCellEditorOpen());
        EXPECT_EQ(SetValueText(c.row), QString::fromUtf8(c.cell));
        EXPECT_EQ(RowState(c.row), c.state);
    }
}

TEST_F(GridEditTest, EscapeWritesNothing) {
    grid().GetModel().SetRowState(kFreeNumberRow, "");
    CCellEditorComboBox* editor = ClickEditor(kFreeNumberRow);
    ASSERT_NE(editor, nullptr);
    TypeFreeNumber(editor, QStringLiteral("77"));
    QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(grid().IsCellEditorOpen());
    EXPECT_EQ(SetValueText(kFreeNumberRow), QStringLiteral("4"));
    EXPECT_EQ(RowState(kFreeNumberRow), "");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].pszText.has_value());

    // Escape in the dropped list of a choice row as well.
    ends.clear();
    editor = ClickEditor(kChoiceRow);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->view()->isVisible());
    QTest::keyClick(editor->view(), Qt::Key_Down);
    QTest::keyClick(editor->view(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(SetValueText(kChoiceRow), QStringLiteral("1=Freeze"));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].pszText.has_value());
}

TEST_F(GridEditTest, EnterTabAndAClickElsewhereEachCommitExactlyOnce) {
    enum class How { Enter, Tab, ClickInGrid, ClickOtherControl };
    for (How how : {How::Enter, How::Tab, How::ClickInGrid, How::ClickOtherControl}) {
        SCOPED_TRACE(static_cast<int>(how));
        ends.clear();
        QPointer<CCellEditorComboBox> editor = ClickEditor(kFreeNumberRow);
        ASSERT_NE(editor, nullptr);
        const QString typed = QString::number(10 + static_cast<int>(how));
        TypeFreeNumber(editor, typed);
        switch (how) {
            case How::Enter:
                QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Return);
                break;
            case How::Tab:
                QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Tab);
                break;
            case How::ClickInGrid:
                QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier,
                                  grid_test::CellCentre(grid(), 7, ListColumn(Description)));
                break;
            case How::ClickOtherControl:
                w.elsewhere->setFocus(Qt::MouseFocusReason);
                QTest::mouseClick(w.elsewhere, Qt::LeftButton);
                break;
        }
        Settle();
        Settle();
        ASSERT_EQ(ends.size(), 1u);
        ASSERT_TRUE(ends[0].pszText.has_value());
        EXPECT_EQ(*ends[0].pszText, typed);
        EXPECT_EQ(SetValueText(kFreeNumberRow), typed);
        EXPECT_EQ(RowState(kFreeNumberRow), "highlight");
        EXPECT_FALSE(grid().IsCellEditorOpen());
        EXPECT_TRUE(editor.isNull());  // it closed itself
    }
}

TEST_F(GridEditTest, OpeningTheDropDownDoesNotEndTheEdit) {
    QPointer<CCellEditorComboBox> editor = ClickEditor(kChoiceRow);
    ASSERT_NE(editor, nullptr);
    // The list drops down by itself the first time the editor has the focus.
    EXPECT_TRUE(editor->view()->isVisible());
    Settle();
    EXPECT_TRUE(grid().IsCellEditorOpen());
    EXPECT_TRUE(ends.empty());

    editor->hidePopup();
    Settle();
    EXPECT_TRUE(grid().IsCellEditorOpen());
    editor->showPopup();
    Settle();
    EXPECT_TRUE(editor->view()->isVisible());
    EXPECT_TRUE(grid().IsCellEditorOpen());
    EXPECT_TRUE(ends.empty());

    // The entries are the English sides, each once, the cell's one selected.
    ASSERT_EQ(editor->count(), 2);
    EXPECT_EQ(editor->itemText(0), QStringLiteral("0=OFF"));
    EXPECT_EQ(editor->itemText(1), QStringLiteral("1=Freeze"));
    EXPECT_EQ(editor->currentIndex(), 1);

    // Picking an entry ends the edit at once.
    QTest::keyClick(editor->view(), Qt::Key_Up);
    QTest::keyClick(editor->view(), Qt::Key_Return);
    Settle();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(SetValueText(kChoiceRow), QStringLiteral("0=OFF"));
    EXPECT_EQ(RowState(kChoiceRow), "highlight");
}

TEST_F(GridEditTest, KeysAndClicksInAnOpenEditorNeverReachTheGrid) {
    // Keys the editor does not use, and clicks on it, stay with the editor:
    // the grid neither moves its focus nor opens a second editor. The lists
    // stay closed, so the keys go to the box itself.
    auto* trait = dynamic_cast<CColumnTraitCombo*>(grid().GetColumnTrait(ListColumn(SetValue)));
    ASSERT_NE(trait, nullptr);
    trait->SetShowDropDown(0);
    for (int row : {kFreeNumberRow, kChoiceRow}) {
        SCOPED_TRACE(row);
        ends.clear();
        QPointer<CCellEditorComboBox> editor = ClickEditor(row);
        ASSERT_NE(editor, nullptr);
        ASSERT_FALSE(editor->view()->isVisible());
        // At the first entry Up changes nothing in the list; the free-number box ignores it.
        editor->setCurrentIndex(editor->count() > 0 ? 0 : -1);
        if (row == kFreeNumberRow) editor->setEditText(QStringLiteral("4"));
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Right, Qt::Key_Left}) {
            SCOPED_TRACE(key);
            QTest::keyClick(grid_test::KeyTarget(), key);
            Settle();
            EXPECT_EQ(grid().GetCellEditor(), editor.data());
            EXPECT_EQ(grid().viewport()->findChildren<CCellEditorComboBox*>().size(), 1);
            EXPECT_EQ(grid().GetFocusRow(), row);
            EXPECT_EQ(grid().GetFocusCell(), ListColumn(SetValue));
            EXPECT_TRUE(ends.empty());
        }
        ASSERT_FALSE(editor.isNull());
        QTest::mouseClick(editor, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
        Settle();
        EXPECT_TRUE(grid().IsCellEditorOpen());
        EXPECT_TRUE(ends.empty());
        QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Escape);
        Settle();
        EXPECT_FALSE(grid().IsCellEditorOpen());
        EXPECT_EQ(ends.size(), 1u);
    }
}

TEST_F(GridEditTest, ListOpensOnceAndIsAsWideAsItsWidestEntry) {
    CCellEditorComboBox* editor = ClickEditor(kChoiceRow);
    ASSERT_NE(editor, nullptr);
    const QFontMetrics metrics(editor->font());
    const int widest = std::max(metrics.horizontalAdvance(QStringLiteral("0=OFF")),
                                metrics.horizontalAdvance(QStringLiteral("1=Freeze")));
    EXPECT_EQ(editor->GetDroppedWidth(), widest + metrics.horizontalAdvance(QLatin1Char('0')));
    EXPECT_EQ(editor->show_drop_down_, 0);
    EXPECT_EQ(editor->initial_text_, QStringLiteral("1=Freeze"));
    editor->hidePopup();
    // Focus leaving into the popup and back does not reopen it.
    editor->setFocus();
    Settle();
    EXPECT_FALSE(editor->view()->isVisible());
}

TEST_F(GridEditTest, ReadOnlyRowOpensNoEditorByClickOrF2) {
    GridWindow motor;
    grid_test::BuildParamGrid(*motor.grid, 4, -1);
    motor.Show();
    CTableListCtrl& g = *motor.grid;
    const ParamTableModel& model = g.GetModel();
    int readOnly = -1;
    int writable = -1;
    for (int r = 0; r < g.GetItemCount(); ++r) {
        const std::string access = model.GetRowAccessText(r, SetValue);
        if (access == "read_only" && readOnly < 0) readOnly = r;
        if (access == "writable" && writable < 0) writable = r;
    }
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(writable, 0);

    g.EnsureVisible(readOnly, false);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid_test::CellCentre(g, readOnly, ListColumn(SetValue)));
    EXPECT_FALSE(g.IsCellEditorOpen());
    EXPECT_TRUE(g.IsRowSelected(readOnly));  // the click only selects the row
    EXPECT_EQ(g.viewport()->findChildren<CCellEditorComboBox*>().size(), 0);

    g.setFocus();
    g.SetFocusRow(readOnly);
    g.SetFocusCell(ListColumn(SetValue));
    QTest::keyClick(&g, Qt::Key_F2);
    EXPECT_FALSE(g.IsCellEditorOpen());

    // F2 on a writable row opens its editor; without a focus cell nothing.
    g.SetFocusRow(writable);
    g.SetFocusCell(-1);
    QTest::keyClick(&g, Qt::Key_F2);
    EXPECT_FALSE(g.IsCellEditorOpen());
    g.SetFocusCell(ListColumn(SetValue));
    QTest::keyClick(&g, Qt::Key_F2);
    EXPECT_TRUE(g.IsCellEditorOpen());
    QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Escape);
}

TEST_F(GridEditTest, ClicksWithCtrlOrShiftAndDoubleClicksOpenNoEditor) {
    const QPoint point = grid_test::CellCentre(grid(), kFreeNumberRow, ListColumn(SetValue));
    // Outside an input event the grid reads the modifiers of the last one: a
    // plain key on another control clears any that an earlier test left held.
    QTest::keyClick(w.elsewhere, Qt::Key_F24);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    // A single click on the set value edits; a double click and the text columns do not.
    EXPECT_EQ(grid().OnClickEditStart(kFreeNumberRow, ListColumn(SetValue), point, false), 1);
    EXPECT_EQ(grid().OnClickEditStart(kFreeNumberRow, ListColumn(SetValue), point, true), 0);
    EXPECT_EQ(grid().OnClickEditStart(kFreeNumberRow, ListColumn(Name), point, false), 0);
    EXPECT_EQ(grid().OnClickEditStart(kFreeNumberRow, 0, point, false), 0);

    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    EXPECT_FALSE(grid().IsCellEditorOpen());
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::ShiftModifier, point);
    EXPECT_FALSE(grid().IsCellEditorOpen());
    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, Qt::ShiftModifier, point);
    EXPECT_FALSE(grid().IsCellEditorOpen());
}

TEST_F(GridEditTest, FreeNumberIsClampedToTheRowsLimits) {
    // Minimum 0, maximum 255; the cell held "4" when the editor opened.
    // What a screen reader hears after Enter: the value written, and a
    // limit put in place of the number typed.
    struct Case {
        const char* typed;
        const char* written;
        const char* spoken;
    } cases[] = {
        {"300", "255", "Set Value set to the limit 255"},
        {"-5", "0", "Set Value set to the limit 0"},
        {"12a", "4", "Set Value 4"},
        {"0", "0", "Set Value 0"},
        {"-", "4", "Set Value 4"},
        {"", "4", "Set Value 4"},
        {"255", "255", "Set Value 255"},
        {"254", "254", "Set Value 254"},
        {"1", "1", "Set Value 1"},
        {"99999999999999999999", "255", "Set Value set to the limit 255"},
        {"-99999999999999999999", "0", "Set Value set to the limit 0"},
        {"4294967297", "255", "Set Value set to the limit 255"},  // would wrap to 1 in 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        grid().SetItemText(kFreeNumberRow, ListColumn(SetValue), QStringLiteral("4"));
        CCellEditorComboBox* editor = ClickEditor(kFreeNumberRow);
        ASSERT_NE(editor, nullptr);
        TypeFreeNumber(editor, QString::fromUtf8(c.typed));
        QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(SetValueText(kFreeNumberRow), QString::fromUtf8(c.written));
        EXPECT_EQ(Announced(), QString::fromUtf8(c.spoken));
    }
}

// The open editor is named by its column and its row (the parameter's number
// and name), in the grid's language; a limit is announced in Chinese too.
TEST_F(GridEditTest, TheEditorIsNamedByItsCellAndAChineseLimitIsSpoken) {
    // Combo boxes read as the program reads them.
    platform::InstallComboBoxAccessibility();
    const QString row_name = grid().GetItemText(kFreeNumberRow, ListColumn(PN)).trimmed() + QLatin1Char(' ') +
                             grid().GetItemText(kFreeNumberRow, ListColumn(Name)).trimmed();
    CCellEditorComboBox* editor = ClickEditor(kFreeNumberRow);
    ASSERT_NE(editor, nullptr);
    const QString name = QStringLiteral("Set Value, ") + row_name;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name), name);
    ASSERT_NE(editor->lineEdit(), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(editor->lineEdit())->text(QAccessible::Name), name);
    QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Escape);
    Settle();

    // A Chinese grid: its heading, its words.
    GridWindow chinese;
    grid_test::BuildParamGrid(*chinese.grid, 1, -1, 0);
    CTableListCtrl& g = *chinese.grid;
    g.SetItemText(kFreeNumberRow, ListColumn(SetValue), QStringLiteral("4"));
    chinese.Show();
    const QString heading = g.GetColumnHeading(ListColumn(SetValue));
    ASSERT_EQ(heading, QStringLiteral("设置值"));
    g.SetFocusRow(kFreeNumberRow);
    g.SetFocusCell(ListColumn(SetValue));
    auto* chinese_editor = qobject_cast<CCellEditorComboBox*>(g.EditCell(kFreeNumberRow, ListColumn(SetValue)));
    ASSERT_NE(chinese_editor, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(chinese_editor)->text(QAccessible::Name),
              heading + QStringLiteral("，") + g.GetItemText(kFreeNumberRow, ListColumn(PN)).trimmed() +
                  QLatin1Char(' ') + g.GetItemText(kFreeNumberRow, ListColumn(Name)).trimmed());
    TypeFreeNumber(chinese_editor, QStringLiteral("999"));
    QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(g.GetItemText(kFreeNumberRow, ListColumn(SetValue)), QStringLiteral("255"));
    QString spoken;
    for (QWidget* child : chinese.window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
        if (face != nullptr && face->role() == QAccessible::Notification) spoken = face->text(QAccessible::Name);
    }
    EXPECT_EQ(spoken, QStringLiteral("设置值已设为限值255"));
}

TEST_F(GridEditTest, ParentCanRefuseAnEdit) {
    bool refuse = true;
    QObject::connect(w.grid, &CTableListCtrl::beginLabelEdit, w.grid, [&](const ListDisplayInfo& info, bool* cancel) {
        EXPECT_EQ(info.code, LVN_BEGINLABELEDITW);
        EXPECT_EQ(info.idFrom, 1149);
        EXPECT_EQ(info.item.iItem, kFreeNumberRow);
        *cancel = refuse;
    });
    EXPECT_EQ(ClickEditor(kFreeNumberRow), nullptr);
    EXPECT_FALSE(grid().IsCellEditorOpen());
    Settle();
    EXPECT_EQ(grid().viewport()->findChildren<CCellEditorComboBox*>().size(), 0);
    EXPECT_EQ(SetValueText(kFreeNumberRow), QStringLiteral("4"));
    refuse = false;
    EXPECT_NE(ClickEditor(kFreeNumberRow), nullptr);
    QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Escape);
}

TEST_F(GridEditTest, DestroyingTheGridWithAnOpenEditorCancelsIt) {
    auto other = std::make_unique<GridWindow>();
    grid_test::BuildParamGrid(*other->grid, 1, 4);
    other->Show();
    other->grid->SetFocusRow(1);
    other->grid->SetFocusCell(ListColumn(SetValue));
    QPointer<QWidget> editor = other->grid->EditCell(1, ListColumn(SetValue));
    ASSERT_FALSE(editor.isNull());
    other.reset();
    EXPECT_TRUE(editor.isNull());
}

TEST(GridTraceEditTest, TraceRowsGetTheirColumnsOptionsAndNoRowState) {
    GridWindow w;
    grid_test::BuildTraceGrid(*w.grid, 4);
    w.Show();
    CTableListCtrl& g = *w.grid;
    struct Case {
        int column;
        int options;
    } cases[] = {{Show, 2}, {YScale, 36}, {YOffset, 19}};
    for (const auto& c : cases) {
        w.Activate();
        g.SetFocusRow(3);
        g.SetFocusCell(ListColumn(c.column));
        auto* editor = qobject_cast<CCellEditorComboBox*>(g.EditCell(3, ListColumn(c.column)));
        ASSERT_NE(editor, nullptr) << c.column;
        EXPECT_FALSE(editor->isEditable());
        EXPECT_EQ(editor->count(), c.options);
        EXPECT_EQ(editor->currentText(), g.GetItemText(3, ListColumn(c.column)));
        QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    w.Activate();
    auto* editor = qobject_cast<CCellEditorComboBox*>(g.EditCell(3, ListColumn(Show)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->itemText(0), QStringLiteral("Show"));
    EXPECT_EQ(editor->itemText(1), QStringLiteral("Hide"));
    editor->view()->setCurrentIndex(editor->model()->index(1, 0));
    QTest::keyClick(editor->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g.GetItemText(3, ListColumn(Show)), QStringLiteral("Hide"));
    EXPECT_EQ(g.GetModel().GetRowState(3), "");
}

TEST(GridLanguageTest, OptionsFollowTheGridsLanguageAndPlainOptionsAppearOnce) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        GridWindow w;
        grid_test::BuildParamGrid(*w.grid, 1, -1, language);
        // An option without a Chinese and an English side.
        ASSERT_EQ(w.grid->GetModel().AppendKindOption("io_hold", "2=plain"), 3);
        w.Show();
        auto* editor = qobject_cast<CCellEditorComboBox*>(w.grid->EditCell(kChoiceRow, ListColumn(SetValue)));
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->count(), 3);
        EXPECT_EQ(editor->itemText(0), language ? QStringLiteral("0=OFF") : QStringLiteral("0=关闭"));
        EXPECT_EQ(editor->itemText(1), language ? QStringLiteral("1=Freeze") : QStringLiteral("1=保持"));
        EXPECT_EQ(editor->itemText(2), QStringLiteral("2=plain"));
        QTest::keyClick(grid_test::KeyTarget(), Qt::Key_Escape);
    }
}
