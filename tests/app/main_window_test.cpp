#include "tests/app/main_window_fixture.h"

TEST_F(MainWindowTest, TextsFollowTheLanguageFile) {
    struct Case {
        const char* file;
        const char* title;
        const char* group;
        const char* search;
        const char* debug;
        const char* first_column;
        const char* last_column;
    } cases[] = {
        {"en", "NRKD Rigset V1.3.7 - Tesmar Norvik Kelda Technology Co., Ltd.", "Network Settings", "Search Devices",
         " Config Devices", "No.", "Station Name/ID"},
        {"zh", "诺维设备调试工具V1.3.7 - 泰斯市诺维科达科技有限公司", "网络参数", "搜索设备", " 调试设备", "序号",
         "站名/站号"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(LanguageFile(), c.file);
        CVarnelDlg dlg(Env());
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(Find<QGroupBox>(dlg, 1007)->title(), QString::fromUtf8(c.group));
        EXPECT_EQ(Find<QPushButton>(dlg, 3)->text(), QString::fromUtf8(c.search));
        EXPECT_EQ(Find<QPushButton>(dlg, 1028)->text(), QString::fromUtf8(c.debug));
        EXPECT_FALSE(Find<QPushButton>(dlg, 1028)->icon().isNull());
        auto* list = Find<QTableWidget>(dlg, 1000);
        ASSERT_EQ(list->columnCount(), 8);
        EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QString::fromUtf8(c.first_column));
        EXPECT_EQ(list->horizontalHeaderItem(7)->text(), QString::fromUtf8(c.last_column));
        EXPECT_EQ(list->columnWidth(1), 160);
        EXPECT_EQ(Find<QLabel>(dlg, 1407)->text(), "Language");
        auto* language = Find<QComboBox>(dlg, 1411);
        ASSERT_EQ(language->count(), 2);
        EXPECT_EQ(language->itemText(0), QString::fromUtf8("中文"));
        EXPECT_EQ(language->itemText(1), "English");
        EXPECT_EQ(language->currentIndex(), LanguageIndexOf(dlg.LanguageIndex()));
        dlg.OnCancel();
    }
}

TEST_F(MainWindowTest, EnglishAndChineseLabelsOfTheNetworkGroup) {
    WriteFile(LanguageFile(), "en");
    CVarnelDlg dlg(Env());
    dlg.OnInitDialog();
    EXPECT_EQ(Find<QLabel>(dlg, 1410)->text(), "IP address");
    EXPECT_EQ(Find<QLabel>(dlg, 1408)->text(), "Gateway");
    EXPECT_EQ(Find<QLabel>(dlg, 1409)->text(), "Mask");
    EXPECT_EQ(Find<QPushButton>(dlg, 1005)->text(), "Apply Settings");
    EXPECT_EQ(Find<QPushButton>(dlg, 1006)->text(), "Reset Network");
    EXPECT_EQ(Find<QCheckBox>(dlg, 1027)->text(), "LED Blink");
    auto* combo = Find<QComboBox>(dlg, 1411);
    combo->setCurrentIndex(0);
    dlg.OnLanguageChanged();
    EXPECT_EQ(Find<QLabel>(dlg, 1410)->text(), QString::fromUtf8("IP地址"));
    EXPECT_EQ(Find<QLabel>(dlg, 1408)->text(), QString::fromUtf8("网关"));
    EXPECT_EQ(Find<QLabel>(dlg, 1409)->text(), QString::fromUtf8("子网掩码"));
    EXPECT_EQ(Find<QPushButton>(dlg, 1005)->text(), QString::fromUtf8("应用设置"));
    EXPECT_EQ(Find<QPushButton>(dlg, 1006)->text(), QString::fromUtf8("重置网络参数"));
    EXPECT_EQ(Find<QCheckBox>(dlg, 1027)->text(), QString::fromUtf8("LED闪烁"));
    dlg.OnCancel();
}

TEST_F(MainWindowTest, LanguageSwitchWritesOnlyOnChangeAndAlwaysEmptiesTheList) {
    WriteFile(LanguageFile(), " zh ");
    CVarnelDlg dlg(Env());
    dlg.OnInitDialog();
    auto* list = Find<QTableWidget>(dlg, 1000);
    auto* combo = Find<QComboBox>(dlg, 1411);

    // The same language again: the list is emptied, the file is untouched.
    list->setRowCount(2);
    QTest::qWait(0);
    combo->setCurrentIndex(0);
    dlg.OnLanguageChanged();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(ReadFile(LanguageFile()), " zh ");

    list->setRowCount(3);
    combo->setCurrentIndex(1);
    dlg.OnLanguageChanged();
    EXPECT_EQ(list->rowCount(), 0);
    ASSERT_TRUE(test_support::WaitForFileTasks());
    EXPECT_EQ(ReadFile(LanguageFile()), "en");
    EXPECT_EQ(dlg.AppliedLanguage(), Language::English);
    EXPECT_EQ(dlg.windowTitle(), "NRKD Rigset V1.3.7 - Tesmar Norvik Kelda Technology Co., Ltd.");
    dlg.OnCancel();
}

// The language combo is off while its choice is written; the focus comes
// back to it afterwards, not left on the emptied device list.
TEST_F(MainWindowTest, NamedPipesInThePlaceOfItsFilesDoNotHoldUpTheStart) {
    constexpr auto kRelease = std::chrono::seconds(5);
    test_support::Fifo language(LanguageFile(), kRelease);
    ASSERT_TRUE(language.Made());
    const fs::path config_home = dir_.path() / "config-home";
    fs::create_directories(config_home / "rigset");
    test_support::Fifo columns(config_home / "rigset" / "columns.ini", kRelease);
    ASSERT_TRUE(columns.Made());
    const char* old_home = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old_home ? old_home : "";
    setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);

    MainWindowEnvironment env = Env();
    env.language_file.locale = [] { return std::string("en-US"); };
    const auto started = std::chrono::steady_clock::now();
    {
        CVarnelDlg dlg(env);
        dlg.OnInitDialog();
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg, 30000));
        EXPECT_LT(std::chrono::steady_clock::now() - started, kRelease);
        EXPECT_EQ(dlg.LanguageIndex(), Language::English);
        EXPECT_EQ(Find<QPushButton>(dlg, 3)->text(), "Search Devices");
        dlg.OnCancel();
    }
    if (old_home) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_TRUE(fs::is_fifo(LanguageFile()));
    EXPECT_TRUE(fs::is_fifo(columns.path()));
}

TEST_F(MainWindowTest, ClosingClosesDebugWindowsAndJoinsBothThreadsPromptly) {
    WriteFile(LanguageFile(), "zh");
    CVarnelDlg dlg(Env());
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.ThreadsRunning());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, 30000));
    // The set-up thread fills the default addresses on the UI thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find<IpAddressEdit>(dlg, 1002)->text() == "192.168.200.10"; }, 30000));
    EXPECT_EQ(Find<IpAddressEdit>(dlg, 1003)->text(), "192.168.200.1");
    EXPECT_EQ(Find<IpAddressEdit>(dlg, 1004)->text(), "255.255.255.0");

    auto* debug_window = new QDialog(&dlg);
    debug_window->setAttribute(Qt::WA_DeleteOnClose);
    debug_window->show();
    dlg.Place(CVarnelDlg::kEncoderWindows, 3).window = debug_window;

    const auto t0 = std::chrono::steady_clock::now();
    dlg.close();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(dlg.ThreadsRunning());
    EXPECT_FALSE(dlg.isVisible());
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.Place(CVarnelDlg::kEncoderWindows, 3).window.isNull());
}

TEST_F(MainWindowTest, ClosingClosesDebugWindowsPlaceByPlace) {
    WriteFile(LanguageFile(), "zh");
    CVarnelDlg dlg(Env());
    dlg.OnInitDialog();
    std::vector<std::string> closed;
    auto open = [&](CVarnelDlg::WindowClass cls, int index, const char* name) {
        auto* window = new QDialog(&dlg);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &QDialog::finished, [&closed, name] { closed.push_back(name); });
        window->show();
        dlg.Place(cls, index).window = window;
    };
    open(CVarnelDlg::kDigitalIoWindows, 0, "io16 0");
    open(CVarnelDlg::kMotorDriverWindows, 1, "motor 1");
    open(CVarnelDlg::kEncoderWindows, 0, "encoder 0");
    open(CVarnelDlg::kMotorDriverWindows, 0, "motor 0");
    open(CVarnelDlg::kMixedIoWindows, 1, "mixed 1");
    open(CVarnelDlg::kDigitalIoWindows, 31, "io16 31");
    dlg.close();
    EXPECT_EQ(closed, (std::vector<std::string>{"motor 0", "encoder 0", "io16 0", "motor 1", "mixed 1", "io16 31"}));
    EXPECT_FALSE(dlg.ThreadsRunning());
}

// The program's run: the main window blocks no other window of the program
// (a debug window is a window of its own and takes a person's click), and
// the run ends once the main window has closed, with its debug windows closed
// and gone.
TEST_F(MainWindowTest, TheRunBlocksNoOtherWindowAndEndsWithTheMainWindowsClosing) {
    WriteFile(LanguageFile(), "zh");
    QPointer<QDialog> debug_window = new QDialog;
    auto* button = new QPushButton(QStringLiteral("x"), debug_window);
    QSignalSpy clicks(button, &QPushButton::clicked);
    bool ran = false;
    {
        CVarnelDlg dlg(Env());
        dlg.Place(CVarnelDlg::kMotorDriverWindows, 0).window = debug_window;
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_TRUE(dlg.isVisible());
            debug_window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(debug_window, 30000));
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            // Through the window system, as a person's click comes.
            QTest::mouseClick(debug_window->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
            EXPECT_EQ(clicks.count(), 1);
            ran = true;
            dlg.close();
        });
        CVarnelApp::RunMainWindow(dlg);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.ThreadsRunning());
        ASSERT_FALSE(debug_window.isNull());
        EXPECT_FALSE(debug_window->isVisible());
    }
    EXPECT_TRUE(debug_window.isNull());
    delete debug_window.data();
}

TEST_F(MainWindowTest, NoToTheElevationQuestionEndsBeforeAnyThreadStarts) {
    WriteFile(LanguageFile(), "en");
    std::vector<platform::BoxRequest> boxes;
    platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
        boxes.push_back(r);
        return platform::BoxResult::No;
    });
    CVarnelDlg dlg(Env(/*elevated=*/false));
    dlg.OnInitDialog();
    EXPECT_EQ(exit_code_, 0);
    EXPECT_FALSE(dlg.ThreadsRunning());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Feature Limited");
    EXPECT_EQ(boxes[0].text,
              "Administrator privileges not granted. Some features will be restricted. Do you want to continue?");
    EXPECT_EQ(boxes[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Warning);
    EXPECT_EQ(boxes[0].default_button, 1);
}

TEST_F(MainWindowTest, YesToTheElevationQuestionGoesOn) {
    WriteFile(LanguageFile(), "zh");
    std::string caption;
    platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
        caption = r.caption;
        return platform::BoxResult::Yes;
    });
    CVarnelDlg dlg(Env(false));
    dlg.OnInitDialog();
    EXPECT_EQ(caption, "功能受限");
    EXPECT_EQ(exit_code_, -1);
    EXPECT_TRUE(dlg.ThreadsRunning());
    dlg.OnCancel();
    EXPECT_FALSE(dlg.ThreadsRunning());
}

// The question asks whether the network helper can be run for the user: a
// user outside its group is asked, as a user without rights was; root, with
// the helper of the build tree, is not.
TEST_F(MainWindowTest, TheStartUpQuestionFollowsWhetherTheHelperCanBeRun) {
    WriteFile(LanguageFile(), "en");
    const std::filesystem::path helper = RIGSET_BINARY_DIR "/helper/rigset-net-helper";
    struct Case {
        const char* name;
        platform::NetHelperUser user;
        bool asked;
    } cases[] = {
        {"a user outside the group", {65534, 65534, {100}, true}, true},
        {"root", {0, 0, {}, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> captions;
        platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
            captions.push_back(r.caption);
            return platform::BoxResult::Yes;
        });
        MainWindowEnvironment env = Env();
        env.is_elevated = [user = c.user, helper] { return platform::CanRunNetHelper(user, helper); };
        CVarnelDlg dlg(env);
        dlg.OnInitDialog();
        EXPECT_EQ(captions, c.asked ? std::vector<std::string>{"Feature Limited"} : std::vector<std::string>{});
        EXPECT_TRUE(dlg.ThreadsRunning());
        dlg.OnCancel();
    }
}

TEST_F(MainWindowTest, NoEndsTheRealProcessWithCodeZero) {
    WriteFile(LanguageFile(), "zh");
    const auto dir = dir_.path();
    EXPECT_EXIT(
        {
            platform::SetMessageBoxScript([](const platform::BoxRequest&) { return platform::BoxResult::No; });
            MainWindowEnvironment env = MainWindowEnvironment::Default();
            env.is_elevated = [] { return false; };
            env.language_file.program_dir = dir / "bin";
            CVarnelDlg dlg(env);
            dlg.OnInitDialog();
            std::exit(3);  // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

// The desktop shows a window's title with the application's display name
// appended when one is set; none is, so titles are exactly the captions.
TEST(Application, SetsNoDisplayNameForTheTitles) {
    test_support::App();
    CVarnelApp::SetUpApplication(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(QGuiApplication::applicationName(), "rigset");
    // Without a display name of its own the application reports its name.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
}

// Standard buttons of boxes are labelled in the desktop's language.
TEST(Application, StandardButtonsFollowTheDesktopsLanguage) {
    test_support::App();
    auto yes_text = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    CVarnelApp::SetUpApplication(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(yes_text(), "&Yes");
    CVarnelApp::SetUpApplication(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(yes_text(), QString::fromUtf8("是(&Y)"));
}

// Keys typed into the control go to whichever field has the focus, as a
// person's typing does.
TEST(IpAddressEdit, TypedAddresses) {
    test_support::App();
    struct Case {
        const char* keys;
        const char* text;
        bool complete;
    } cases[] = {
        {"192.168.100.200", "192.168.100.200", true},
        {"1.2.3.4", "1.2.3.4", true},
        // Over 255 is 255, never a number the user did not type.
        {"300.1.1.1", "255.1.1.1", true},
        {"256.999.1.1", "255.255.1.1", true},
        // A third digit moves on; a point in a blank field is ignored.
        {"010.1.1.1", "10.1.1.1", true},
        {"192.0.2", "192.0.2.", false},
        {"10.", "10...", false},
        {"", "", false},
        {"1..2", "1.2..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        IpAddressEdit edit;
        edit.show();
        edit.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit, 30000));
        edit.Field(0)->setFocus();
        for (const char* k = c.keys; *k != 0; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
        EXPECT_EQ(edit.text(), c.text);
        EXPECT_EQ(edit.IsComplete(), c.complete);
    }
}

// A number entered by an automatic move has its text selected, and the point
// typed right after that move is swallowed; a point after that moves on.
TEST(IpAddressEdit, APointRightAfterAnAutomaticMoveIsSwallowed) {
    test_support::App();
    IpAddressEdit edit;
    edit.SetAddressText(QStringLiteral("10.86.0.77"));
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit, 30000));
    auto type = [](const char* keys) {
        for (const char* k = keys; *k != 0; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
    };
    // Entered by a tab from elsewhere: the first number is selected.
    QTest::mouseClick(edit.Field(3), Qt::LeftButton);
    edit.setFocus(Qt::TabFocusReason);
    type("192");
    ASSERT_EQ(QApplication::focusWidget(), edit.Field(1));
    EXPECT_EQ(edit.Field(1)->selectedText(), "86");
    QTest::keyClick(QApplication::focusWidget(), '.');
    EXPECT_EQ(QApplication::focusWidget(), edit.Field(1));
    EXPECT_EQ(edit.Field(1)->selectedText(), "86");
    // A second point: the number is not blank, so it moves on.
    QTest::keyClick(QApplication::focusWidget(), '.');
    EXPECT_EQ(QApplication::focusWidget(), edit.Field(2));
    EXPECT_EQ(edit.Field(2)->selectedText(), "0");
    EXPECT_EQ(edit.text(), "192.86.0.77");
    // After a click the swallowing is over: a point moves on at once.
    type("255");
    ASSERT_EQ(QApplication::focusWidget(), edit.Field(3));
    QTest::mouseClick(edit.Field(2), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), '.');
    EXPECT_EQ(QApplication::focusWidget(), edit.Field(3));
    EXPECT_EQ(edit.Field(3)->selectedText(), "77");
}

// A screen reader reads a number of the address as the whole address, with
// the caret and the selection at their places in it.
TEST(IpAddressEdit, EachNumberReadsAsTheWholeAddress) {
    test_support::App();
    IpAddressEdit edit;
    edit.Field(0)->setAccessibleName(QStringLiteral("IP address, byte 1"));
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit, 30000));
    edit.SetAddressText(QStringLiteral("192.168.1.10"));
    for (int i = 0; i < IpAddressEdit::kFieldCount; ++i) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(edit.Field(i));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::EditableText);
        EXPECT_EQ(face->text(QAccessible::Value), "192.168.1.10");
        QAccessibleTextInterface* text = face->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->characterCount(), 12);
        EXPECT_EQ(text->text(0, text->characterCount()), "192.168.1.10");
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(edit.Field(0))->text(QAccessible::Name), "IP address, byte 1");

    // The third number entered by a tab from the second: selected whole, at
    // its place in the address.
    edit.Field(1)->setFocus();
    edit.Field(1)->setCursorPosition(3);
    QTest::keyClick(edit.Field(1), Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), edit.Field(2));
    QAccessibleTextInterface* third = QAccessible::queryAccessibleInterface(edit.Field(2))->textInterface();
    EXPECT_EQ(third->cursorPosition(), 8);
    edit.Field(2)->selectAll();
    ASSERT_EQ(third->selectionCount(), 1);
    int start = -1, end = -1;
    third->selection(0, &start, &end);
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 9);
    // A caret put by the reader lands in its number.
    third->setCursorPosition(11);
    EXPECT_EQ(QApplication::focusWidget(), edit.Field(3));
    EXPECT_EQ(edit.Field(3)->cursorPosition(), 1);
    // A blank number keeps its place between the points.
    edit.SetAddressText(QStringLiteral("10.0..7"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(edit.Field(0))->text(QAccessible::Value), "10.0..7");
}

// Every way of pasting goes through the same rule: a dotted address fills all
// four numbers, anything else changes nothing.
TEST(IpAddressEdit, PastingByKeysOrMenuFillsAllFourOrNothing) {
    test_support::App();
    IpAddressEdit edit;
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit, 30000));
    // The menu pops up and the call returns; its paste item is chosen then.
    auto paste_by_menu = [&](QLineEdit* field) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, field->rect().center(),
                                field->mapToGlobal(field->rect().center()));
        QApplication::sendEvent(field, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return false;
        bool triggered = false;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste"))) {
                action->trigger();
                triggered = true;
            }
        }
        menu->close();
        return triggered;
    };
    struct Case {
        const char* name;
        const char* clipboard;
        int way;  // 0 Ctrl+V, 1 Shift+Insert, 2 the context menu
        const char* text;
    } cases[] = {
        {"Ctrl+V", "192.168.1.10", 0, "192.168.1.10"},
        {"Shift+Insert", " 172.16.0.1\n", 1, "172.16.0.1"},
        {"menu", "10.0.0.9", 2, "10.0.0.9"},
        {"Ctrl+V, not an address", "10.0.0", 0, "1.2.3.4"},
        {"Shift+Insert, not an address", "1.2.3.4.5", 1, "1.2.3.4"},
        {"menu, not an address", "12", 2, "1.2.3.4"},
        {"menu, letters", "a.b.c.d", 2, "1.2.3.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.SetAddressText(QStringLiteral("1.2.3.4"));
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        QLineEdit* field = edit.Field(1);
        field->setFocus();
        field->setCursorPosition(1);
        if (c.way == 0) QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        if (c.way == 1) QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        if (c.way == 2) {
            EXPECT_TRUE(paste_by_menu(field));
        }
        EXPECT_EQ(edit.text(), c.text);
    }
}

TEST(IpAddressEdit, TooLargeBecomesTheLargestAtOnceAndBackspaceGoesBack) {
    test_support::App();
    IpAddressEdit edit;
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit, 30000));
    edit.Field(0)->setFocus();
    QTest::keyClicks(edit.Field(0), "30");
    EXPECT_EQ(edit.Field(0)->text(), "30");
    QTest::keyClick(edit.Field(0), '0');
    EXPECT_EQ(edit.Field(0)->text(), "255");
    EXPECT_EQ(QApplication::focusWidget(), edit.Field(1));
    // Backspace in the blank field goes back and deletes there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), edit.Field(0));
    EXPECT_EQ(edit.Field(0)->text(), "25");

    edit.SetAddressText("10.300.x.7");
    EXPECT_EQ(edit.text(), "10.255..7");
    EXPECT_FALSE(edit.IsComplete());
}

TEST(IpAddressEdit, CountsTheFieldsThatAreNotBlank) {
    test_support::App();
    IpAddressEdit edit;
    std::array<std::uint8_t, 4> bytes{};
    edit.SetAddressText("192.168.1.20");
    EXPECT_EQ(edit.GetAddress(bytes), 4);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{192, 168, 1, 20}));
    edit.SetAddressText("10..3.");
    EXPECT_EQ(edit.GetAddress(bytes), 2);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{10, 0, 3, 0}));
    edit.SetAddressText("");
    EXPECT_EQ(edit.GetAddress(bytes), 0);
}
