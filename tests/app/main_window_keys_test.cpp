// The main window by keyboard: Tab stops, menus by key, the device list's
// focus and copy, and the focus after a language switch.
#include "tests/app/main_window_fixture.h"

TEST_F(MainWindowTest, TheFocusIsBackOnTheLanguageComboAfterASwitch) {
    WriteFile(LanguageFile(), "zh");
    CVarnelDlg dlg(Env());
    ShowActive(dlg);
    auto* combo = Find<QComboBox>(dlg, 1411);
    combo->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(dlg.focusWidget(), combo);
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), 1);
    ASSERT_TRUE(test_support::WaitForFileTasks());
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isEnabled(); }, 30000));
    EXPECT_EQ(ReadFile(LanguageFile()), "en");
    EXPECT_EQ(dlg.focusWidget(), combo);
    EXPECT_TRUE(combo->hasFocus());
    dlg.OnCancel();
}

// The device list by keys: Ctrl+A selects every row and Ctrl+C copies the
// selected rows whole, under the column headings, a tab between cells and
// CR LF between lines.
TEST_F(MainWindowTest, CtrlAAndCtrlCCopyTheDeviceListWhole) {
    WriteFile(LanguageFile(), "en");
    CVarnelDlg dlg(Env());
    ShowActive(dlg);
    auto* list = Find<QTableWidget>(dlg, 1000);
    list->setRowCount(3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 8; ++c) list->setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    }
    QString headings;
    for (int c = 0; c < 8; ++c)
        headings += (c ? QStringLiteral("\t") : QString()) + list->horizontalHeaderItem(c)->text();
    auto line = [](int r) {
        QString text;
        for (int c = 0; c < 8; ++c)
            text += (c ? QStringLiteral("\t") : QString()) + QStringLiteral("r%1c%2").arg(r).arg(c);
        return text;
    };
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());

    // One row chosen by Down: that row.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
    const int chosen = list->selectionModel()->selectedRows().front().row();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), headings + QStringLiteral("\r\n") + line(chosen));

    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 3);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), headings + QStringLiteral("\r\n") + line(0) + QStringLiteral("\r\n") +
                                                     line(1) + QStringLiteral("\r\n") + line(2));
    // The device the window works on stays the row that had the focus.
    EXPECT_EQ(list->currentRow(), chosen);
    // An arrow key chooses one row again.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    dlg.OnCancel();
}

// The focused device list shows its focus with no row chosen, empty or not.
TEST_F(MainWindowTest, TheDeviceListShowsItsFocusWithNoRowSelected) {
    WriteFile(LanguageFile(), "en");
    CVarnelDlg dlg(Env());
    ShowActive(dlg);
    auto* list = Find<QTableWidget>(dlg, 1000);
    for (const int rows : {0, 2}) {
        SCOPED_TRACE(rows);
        list->setRowCount(rows);
        for (int r = 0; r < rows; ++r) list->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        list->clearSelection();
        list->setCurrentIndex(QModelIndex());
        dlg.language_combo_->setFocus(Qt::TabFocusReason);
        ASSERT_FALSE(list->hasFocus());
        const QImage unfocused = list->grab().toImage();
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(list->hasFocus());
        const QImage focused = list->grab().toImage();
        EXPECT_NE(focused, unfocused);
    }
    dlg.OnCancel();
}

// Named pipes where the program keeps its language choice and its column
// layouts hold nothing up: the main window appears in the locale's language
// and both pipes stay as they were. (Each pipe lets a waiting opener go
// after 5 s, so that a wait fails the test instead of hanging it.)
TEST_F(MainWindowTest, EnterAndEscapeDoNothing) {
    WriteFile(LanguageFile(), "zh");
    CVarnelDlg dlg(Env());
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 30000));
    QSignalSpy search_clicks(Find<QPushButton>(dlg, 3), &QPushButton::clicked);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    auto* ip = Find<IpAddressEdit>(dlg, 1002);
    for (QWidget* target : {static_cast<QWidget*>(&dlg), static_cast<QWidget*>(ip)}) {
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QTest::keyClick(target, Qt::Key_Escape);
    }
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(search_clicks.count(), 0);
    EXPECT_EQ(rejected.count(), 0);
    dlg.OnCancel();
}

// Each address control is one tab stop, whichever of its numbers holds the
// caret: Tab and Shift+Tab go from control to control (IP, gateway, mask,
// Apply), and a control entered by a tab shows its first number selected.
TEST_F(MainWindowTest, AddressControlsAreOneTabStopEach) {
    WriteFile(LanguageFile(), "en");
    CVarnelDlg dlg(Env());
    ASSERT_NO_FATAL_FAILURE(ShowActive(dlg));
    for (IpAddressEdit* edit : {dlg.ip_edit_, dlg.gateway_edit_, dlg.mask_edit_}) {
        edit->setEnabled(true);
        edit->SetAddressText(QStringLiteral("10.86.0.77"));
    }
    dlg.apply_button_->setEnabled(true);
    auto tab = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    auto entered = [](IpAddressEdit* edit) {
        return QApplication::focusWidget() == edit->Field(0) && edit->Field(0)->selectedText() == "10";
    };

    dlg.device_list_->setFocus();
    tab(Qt::Key_Tab);
    EXPECT_TRUE(entered(dlg.ip_edit_));
    // From a number other than the first, Tab still leaves the control.
    QTest::mouseClick(dlg.ip_edit_->Field(2), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), dlg.ip_edit_->Field(2));
    tab(Qt::Key_Tab);
    EXPECT_TRUE(entered(dlg.gateway_edit_));
    tab(Qt::Key_Tab);
    EXPECT_TRUE(entered(dlg.mask_edit_));
    tab(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dlg.apply_button_);

    tab(Qt::Key_Backtab);
    EXPECT_TRUE(entered(dlg.mask_edit_));
    QTest::mouseClick(dlg.mask_edit_->Field(3), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), dlg.mask_edit_->Field(3));
    tab(Qt::Key_Backtab);
    EXPECT_TRUE(entered(dlg.gateway_edit_));
    QTest::mouseClick(dlg.gateway_edit_->Field(1), Qt::LeftButton);
    tab(Qt::Key_Backtab);
    EXPECT_TRUE(entered(dlg.ip_edit_));
    tab(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), dlg.device_list_);
    dlg.OnCancel();
}

// About by keys alone: the Menu key or Shift+F10 on a control opens the
// window's menu, and the item's key A the About box; in an address field
// the same keys open the field's own menu.
TEST_F(MainWindowTest, TheMenuKeyAndShiftF10OpenTheMenuWithAbout) {
    WriteFile(LanguageFile(), "en");
    CVarnelDlg dlg(Env());
    ASSERT_NO_FATAL_FAILURE(ShowActive(dlg));
    dlg.ip_edit_->setEnabled(true);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"Menu", Qt::Key_Menu, Qt::NoModifier}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    auto popup_menu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (QWidget* control :
             std::initializer_list<QWidget*>{dlg.search_button_, dlg.device_list_, dlg.language_combo_}) {
            SCOPED_TRACE(control->objectName().toStdString());
            control->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), control);
            QTest::keyClick(control, c.key, c.modifiers);
            QMenu* menu = popup_menu();
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions()[0]->text().toStdString(), "关于 诺维设备调试工具(&A)...");
            // Opened by a key, the menu shows its first item active, and a
            // screen reader speaks it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() == menu->actions()[0]; }, 30000));
            QTest::keyClick(menu, Qt::Key_A);
            QPointer<QDialog> about;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    about = dlg.findChild<QDialog*>(QStringLiteral("100"));
                    return about && about->isVisible();
                },
                30000));
            EXPECT_EQ(popup_menu(), nullptr);
            about->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !about || !about->isVisible(); }, 30000));
            delete about.data();
        }
        // The window's idle pass turns the address fields off while no
        // device is chosen: on again just before the keys.
        dlg.ip_edit_->setEnabled(true);
        QLineEdit* field = dlg.ip_edit_->Field(0);
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, c.key, c.modifiers);
        QMenu* menu = popup_menu();
        ASSERT_NE(menu, nullptr);
        bool paste = false;
        for (QAction* action : menu->actions()) {
            paste = paste || action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste"));
        }
        EXPECT_TRUE(paste);
        // The first item that can be chosen is active.
        QAction* first = nullptr;
        for (QAction* action : menu->actions()) {
            if (first == nullptr && !action->isSeparator() && action->isEnabled()) first = action;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() == first; }, 30000));
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup_menu() == nullptr; }, 30000));
    }
    dlg.OnCancel();
}

// A click anywhere in an address control, on a point between numbers or in
// its margin, puts the caret in the nearest number.
TEST_F(MainWindowTest, AClickInAnAddressControlPutsTheCaretInTheNearestNumber) {
    WriteFile(LanguageFile(), "en");
    CVarnelDlg dlg(Env());
    ASSERT_NO_FATAL_FAILURE(ShowActive(dlg));
    IpAddressEdit* edit = dlg.gateway_edit_;
    edit->setEnabled(true);
    edit->SetAddressText(QStringLiteral("192.168.1.254"));
    const QRect one = edit->Field(1)->geometry();
    const QRect two = edit->Field(2)->geometry();
    const QRect three = edit->Field(3)->geometry();
    ASSERT_GT(two.left() - one.right(), 2);  // the point between them
    const int y = one.center().y();
    struct Case {
        const char* name;
        QPoint at;
        int field;
        int caret;
    } cases[] = {
        {"left half of the point", QPoint(one.right() + 1, y), 1, 3},
        {"right half of the point", QPoint(two.left() - 1, y), 2, 0},
        {"right margin", QPoint(edit->width() - 2, y), 3, 3},
        {"left margin", QPoint(1, y), 0, 0},
        {"below the last number", QPoint(three.center().x(), edit->height() - 1), 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.device_list_->setFocus();
        QTest::mouseClick(edit, Qt::LeftButton, {}, c.at);
        QLineEdit* field = edit->Field(c.field);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_FALSE(field->hasSelectedText());
        if (c.caret >= 0) {
            EXPECT_EQ(field->cursorPosition(), c.caret);
        }
    }
    dlg.OnCancel();
}
