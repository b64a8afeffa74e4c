// The parameter page by keyboard alone: a value edited in the grid (its
// editor opened by F2, ended by Enter or cancelled by Escape, the focus back
// on the cell), then Tab to Upload and Space, and the device holds the value;
// Tab goes from the grid along the buttons in the order they show; the grid
// opens on its first row; Import and Export pressed by keys give the focus
// back to their button once they end, whatever the outcome.

#include <QApplication>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "grid/cell_editor_combo_box.h"
#include "platform/qt/file_dialog.h"
#include "tests/params/page/param_page_fixture.h"
#include "tests/support/temp_dir.h"

namespace param_page_test {
namespace {

using Request = device::ParamPageHooks::Request;

constexpr int kMotorTable = 4;  // row 0: PN 10, a number from 1 to 100
constexpr int kSetValueColumn = 5;

class ParamPageKeyboard : public ParamPageFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(kMotorTable));
        ASSERT_NO_FATAL_FAILURE(FullReadAndFill());
        boxes_.clear();
        device_.ClearRequests();
        page_->resize(1200, 600);
        page_->show();
        page_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page_.get(), 30000));
        page_->Grid().setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page_->Grid().hasFocus(); }, 30000));
    }

    static QWidget* Focus() { return QApplication::focusWidget(); }
    // A key to the widget that receives keys now: an open list's, else the
    // focus widget.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* target = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : Focus();
        QTest::keyClick(target, key, modifiers);
    }
    static void Settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Home, then Right until the focus cell is the set value of the first row.
    void GoToFirstSetValue() {
        CTableListCtrl& grid = page_->Grid();
        Key(Qt::Key_Home);
        for (int i = 0; i < 20 && grid.GetFocusCell() != kSetValueColumn; ++i) Key(Qt::Key_Right);
        ASSERT_EQ(grid.GetFocusRow(), 0);
        ASSERT_EQ(grid.GetFocusCell(), kSetValueColumn);
    }

    // F2 on the focus cell, the number typed over the editor's text, then `end`.
    void EditByKeys(const char* number, Qt::Key end) {
        Key(Qt::Key_F2);
        auto* editor = qobject_cast<CCellEditorComboBox*>(page_->Grid().GetCellEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->lineEdit(), nullptr);
        editor->lineEdit()->selectAll();
        QTest::keyClicks(editor->lineEdit(), number);
        Key(end);
        Settle();
        ASSERT_FALSE(page_->Grid().IsCellEditorOpen());
    }
};

TEST_F(ParamPageKeyboard, AValueEditedAndUploadedByKeysReachesTheDevice) {
    const std::string before = SetText(0);
    ASSERT_NE(before, "77");
    ASSERT_NO_FATAL_FAILURE(GoToFirstSetValue());

    // Escape cancels: the cell keeps its text and the focus.
    ASSERT_NO_FATAL_FAILURE(EditByKeys("66", Qt::Key_Escape));
    EXPECT_EQ(SetText(0), before);
    EXPECT_EQ(Focus(), &page_->Grid());
    EXPECT_EQ(page_->Grid().GetFocusCell(), kSetValueColumn);

    // Enter ends the edit with the new value, the focus on the same cell.
    ASSERT_NO_FATAL_FAILURE(EditByKeys("77", Qt::Key_Return));
    EXPECT_EQ(SetText(0), "77");
    EXPECT_TRUE(Highlighted(0));
    EXPECT_EQ(Focus(), &page_->Grid());
    EXPECT_EQ(page_->Grid().GetFocusRow(), 0);
    EXPECT_EQ(page_->Grid().GetFocusCell(), kSetValueColumn);

    // One Tab reaches Upload; Space asks for the upload (Yes by the box script).
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focus(), page_->Button(TAB_SUB_DIALOG_PARAM::IDC_UPLOAD));
    Key(Qt::Key_Space);
    ASSERT_TRUE(page_->IsRequested(Request::Upload));
    ASSERT_NO_FATAL_FAILURE(Serve(Request::Upload));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Upload Confirmation", "Upload Successful"}));
    EXPECT_EQ(modbus_base::Compose32(device_.HoldingRegister(10), device_.HoldingRegister(11)), 77);
}

TEST_F(ParamPageKeyboard, TabGoesFromTheGridAlongTheButtonsAsTheyShow) {
    using P = TAB_SUB_DIALOG_PARAM;
    std::vector<QWidget*> expected = {&page_->Grid()};
    for (const int id : {P::IDC_UPLOAD, P::IDC_READ, P::IDC_SAVE, P::IDC_UPLOAD_AND_SAVE, P::IDC_FACTORY_RESET,
                         P::IDC_REBOOT, P::IDC_IMPORT, P::IDC_EXPORT})
        expected.push_back(page_->Button(id));
    std::vector<QWidget*> seen = {Focus()};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        Key(Qt::Key_Tab);
        seen.push_back(Focus());
    }
    EXPECT_EQ(seen, expected);
    for (std::size_t i = 1; i < expected.size(); ++i) Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), &page_->Grid());
}

TEST_F(ParamPageKeyboard, TheGridOpensOnItsFirstRow) {
    EXPECT_EQ(page_->Grid().GetFocusRow(), 0);
    EXPECT_EQ(page_->Grid().currentIndex().row(), 0);
}

TEST_F(ParamPageKeyboard, ImportAndExportGiveTheFocusBackToTheirButtonWhateverTheOutcome) {
    using P = TAB_SUB_DIALOG_PARAM;
    test_support::TempDir files;
    const QString exported = QString::fromStdString((files.path() / "keys.VOR_K").string());
    const QString missing = QString::fromStdString((files.path() / "none.VOR_K").string());
    struct Case {
        const char* name;
        int button;
        QString chosen;
        const char* box;  // the result box's caption; none when cancelled
    } cases[] = {
        {"Import cancelled", P::IDC_IMPORT, QString(), nullptr},
        {"Export cancelled", P::IDC_EXPORT, QString(), nullptr},
        {"Export written", P::IDC_EXPORT, exported, "Export Successful"},
        {"Import read", P::IDC_IMPORT, exported, "Import Successful"},
        {"Import of no file", P::IDC_IMPORT, missing, "Import Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        platform::SetFileDialogSeam([&c, &asked](QWidget*, platform::FileDialogKind, const QString&, const QString&) {
            ++asked;
            return c.chosen;
        });
        boxes_.clear();
        QPushButton* button = page_->Button(c.button);
        ASSERT_TRUE(button->isEnabled());
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(Focus(), button);
        Key(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return asked == 1 && button->isEnabled() && (c.box == nullptr || !boxes_.empty()); }, 30000));
        Settle();
        EXPECT_EQ(Focus(), button);
        if (c.box != nullptr) {
            ASSERT_EQ(Captions().size(), 1u);
            EXPECT_EQ(Captions()[0], c.box);
        } else {
            EXPECT_TRUE(boxes_.empty());
        }
    }
    platform::SetFileDialogSeam({});
}

// The Menu key and Shift+F10 open the same menu in the grid: the focus
// cell's, with its first item active so that a screen reader speaks it.
TEST_F(ParamPageKeyboard, TheMenuKeyAndShiftF10OpenTheCellsMenuWithItsFirstItemActive) {
    ASSERT_NO_FATAL_FAILURE(GoToFirstSetValue());
    const QString cell = page_->Grid().GetItemText(0, kSetValueColumn).trimmed();
    ASSERT_FALSE(cell.isEmpty());
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"Menu", Qt::Key_Menu, Qt::NoModifier}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Focus(), &page_->Grid());
        Key(c.key, c.modifiers);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->actions().isEmpty());
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Filter by '") + cell + QLatin1Char('\''));
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() == menu->actions()[0]; }, 30000));
        Key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 30000));
        Settle();
    }
}

}  // namespace
}  // namespace param_page_test
