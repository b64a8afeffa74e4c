// The main window by keyboard alone, against fake discovery devices: a search
// started from the keyboard, the device list that takes the focus after it
// but from no control the user moved to, a list that Tab leaves, the Tab
// order through the window, an address set by keys, and the names a screen
// reader reads for the controls that take the focus.

#include "tests/app/main_window_network_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

class MainWindowKeyboardTest : public MainWindowNetworkTest {
protected:
    // Opens the window, shows it and waits until it has the keyboard.
    void OpenShown() {
        ASSERT_NO_FATAL_FAILURE(Open());
        dlg_->show();
        dlg_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.get(), 30000));
    }

    static QWidget* Focus() { return QApplication::focusWidget(); }

    // A key to the control that has the focus, as the keyboard sends it.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = Focus();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }

    // Down in the device list chooses a row; waits until the window has
    // taken the device into the address fields.
    void ChooseRowByKey() {
        ASSERT_EQ(Focus(), dlg_->device_list_);
        Key(Qt::Key_Down);
        const int row = dlg_->device_list_->currentRow();
        ASSERT_GE(row, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->ip_edit_->text() == Cell(row, 2); }, 30000));
        ASSERT_TRUE(dlg_->apply_button_->isEnabled());
    }

    // Whether the focus leaves `widget` within a few idle passes.
    bool FocusLeaves(const QWidget* widget) {
        return QTest::qWaitFor([&] { return Focus() != widget; }, 500);
    }
};

TEST_F(MainWindowKeyboardTest, SearchByKeysThenTheListTakesTheFocusAndTabLeavesIt) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10"), Device("00:11:22:33:44:02", "192.0.2.11")});
    ASSERT_NO_FATAL_FAILURE(OpenShown());
    ASSERT_EQ(dlg_->device_list_->rowCount(), 0);

    // Tab from the adapter reaches the search button, and the idle pass
    // leaves it there although no row is selected.
    dlg_->adapter_combo_->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focus(), dlg_->search_button_);
    EXPECT_FALSE(FocusLeaves(dlg_->search_button_));

    // Space starts the search; the list takes the focus from the button that
    // goes off and keeps it once the devices are listed.
    Key(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->device_list_->rowCount() == 2; }, 30000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Focus(), dlg_->device_list_);

    // The arrow keys choose a row; its addresses fill the fields.
    ASSERT_NO_FATAL_FAILURE(ChooseRowByKey());
    const int row = dlg_->device_list_->currentRow();
    EXPECT_EQ(Focus(), dlg_->device_list_);

    // Tab leaves the list for the first address; Shift+Tab comes back.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), dlg_->ip_edit_->Field(0));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), dlg_->device_list_);
    EXPECT_EQ(dlg_->device_list_->currentRow(), row);

    // Enter on the search button searches again: Enter is no longer lost.
    dlg_->search_button_->setFocus(Qt::TabFocusReason);
    QSignalSpy searches(dlg_->search_button_, &QPushButton::clicked);
    Key(Qt::Key_Return);
    EXPECT_EQ(searches.count(), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(dlg_->isVisible());
    EXPECT_TRUE(boxes_.empty());
}

// Tab goes through the window as it reads and Shift+Tab goes back the same
// way; no stop is a scroll area or a control without a name.
// The address's numbers have no frames of their own: the control's frame
// shows that one of them has the focus.
TEST_F(MainWindowKeyboardTest, AnAddressShowsOnItsFrameThatItHasTheFocus) {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* address = new IpAddressEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(address);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    const QColor highlight = address->palette().color(QPalette::Highlight);
    // The left edge of the frame, half way down.
    const auto edge = [&] { return address->grab().toImage().pixelColor(1, address->height() / 2); };

    before->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return before->hasFocus(); }, 30000));
    EXPECT_NE(edge(), highlight);
    for (int field : {0, 3}) {
        address->Field(field)->setFocus(field == 0 ? Qt::TabFocusReason : Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return address->Field(field)->hasFocus(); }, 30000));
        EXPECT_EQ(edge(), highlight) << field;
    }
    QTest::keyClick(address->Field(3), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !address->isAncestorOf(QApplication::focusWidget()); }, 30000));
    EXPECT_NE(edge(), highlight);
}

TEST_F(MainWindowKeyboardTest, TabOrderFollowsTheWindowAndEveryStopHasAName) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    ASSERT_NO_FATAL_FAILURE(OpenShown());
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
    const std::vector<QWidget*> order = {
        dlg_->adapter_combo_,       dlg_->search_button_,     dlg_->language_combo_,
        dlg_->device_list_,         dlg_->ip_edit_->Field(0), dlg_->gateway_edit_->Field(0),
        dlg_->mask_edit_->Field(0), dlg_->apply_button_,      dlg_->reset_button_,
        dlg_->led_check_,           dlg_->debug_button_};
    dlg_->adapter_combo_->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> forward = {Focus()};
    for (std::size_t i = 1; i < order.size(); ++i) {
        Key(Qt::Key_Tab);
        forward.push_back(Focus());
    }
    EXPECT_EQ(forward, order);
    std::vector<QWidget*> back = {Focus()};
    for (std::size_t i = 1; i < order.size(); ++i) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        back.insert(back.begin(), Focus());
    }
    EXPECT_EQ(back, order);

    for (QWidget* stop : order) {
        EXPECT_EQ(qobject_cast<QScrollArea*>(stop), nullptr);
        const QString name = qobject_cast<QAbstractButton*>(stop)
                                 ? qobject_cast<QAbstractButton*>(stop)->text().trimmed()
                                 : stop->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << stop->objectName().toStdString();
    }
    for (QScrollArea* box : dlg_->findChildren<QScrollArea*>()) EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
}

// The names a screen reader reads: each address number by its address and
// place, each group by its own title, the labels tied to their fields; in the
// window's language.
TEST_F(MainWindowKeyboardTest, ControlsAreNamedInTheWindowsLanguage) {
    ASSERT_NO_FATAL_FAILURE(OpenShown());
    struct Case {
        int language_index;
        std::vector<const char*> fields;  // the first and last byte of each address
        const char* device_group;
        const char* list;
    };
    const Case cases[] = {
        {1,
         {"IP address, byte 1", "IP address, byte 4", "Gateway, byte 1", "Gateway, byte 4", "Mask, byte 1",
          "Mask, byte 4"},
         "Selected device",
         "Devices found"},
        {0,
         {"IP地址，第1字节", "IP地址，第4字节", "网关，第1字节", "网关，第4字节", "子网掩码，第1字节",
          "子网掩码，第4字节"},
         "选中的设备",
         "搜索到的设备"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language_index);
        dlg_->language_combo_->setCurrentIndex(c.language_index);
        dlg_->OnLanguageChanged();
        std::vector<std::string> names;
        for (const IpAddressEdit* edit : {dlg_->ip_edit_, dlg_->gateway_edit_, dlg_->mask_edit_}) {
            names.push_back(edit->Field(0)->accessibleName().toStdString());
            names.push_back(edit->Field(3)->accessibleName().toStdString());
        }
        EXPECT_EQ(names, std::vector<std::string>(c.fields.begin(), c.fields.end()));
        EXPECT_EQ(dlg_->device_group_->accessibleName().toStdString(), c.device_group);
        EXPECT_EQ(dlg_->network_group_->accessibleName(), dlg_->network_group_->title());
        EXPECT_NE(dlg_->device_group_->accessibleName(), dlg_->network_group_->accessibleName());
        EXPECT_EQ(dlg_->device_list_->accessibleName().toStdString(), c.list);
    }
    EXPECT_EQ(dlg_->ip_label_->buddy(), dlg_->ip_edit_);
    EXPECT_EQ(dlg_->gateway_label_->buddy(), dlg_->gateway_edit_);
    EXPECT_EQ(dlg_->mask_label_->buddy(), dlg_->mask_edit_);
    EXPECT_EQ(dlg_->language_label_->buddy(), dlg_->language_combo_);
    // No two buttons share a name.
    QSet<QString> seen;
    for (const QAbstractButton* button : dlg_->findChildren<QAbstractButton*>()) {
        const QString name = button->accessibleName().isEmpty() ? button->text().trimmed() : button->accessibleName();
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
    }
}

// An address typed into the fields and sent with Apply, by keys alone,
// reaches the device as a click would send it.
TEST_F(MainWindowKeyboardTest, AnAddressSetByKeysReachesTheDevice) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    ASSERT_NO_FATAL_FAILURE(OpenShown());
    dlg_->search_button_->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->device_list_->rowCount() == 1; }, 30000));
    ASSERT_TRUE(WaitIdle());
    ASSERT_NO_FATAL_FAILURE(ChooseRowByKey());

    Key(Qt::Key_Tab);  // the IP address, its first number selected
    ASSERT_EQ(Focus(), dlg_->ip_edit_->Field(0));
    // Each key goes to the number that has the caret then.
    for (const char key : std::string("192.0.2.50")) QTest::keyClick(Focus(), key);
    EXPECT_EQ(dlg_->ip_edit_->text(), "192.0.2.50");
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);  // gateway, mask, Apply
    ASSERT_EQ(Focus(), dlg_->apply_button_);
    Key(Qt::Key_Enter, Qt::KeypadModifier);  // Yes to the question (the box script)
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_->Device(0).ip == "192.0.2.50"; }, 30000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Apply Confirmation"});
    EXPECT_TRUE(dlg_->isVisible());
}

}  // namespace
