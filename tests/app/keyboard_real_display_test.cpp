// The main window on a real X screen under a window manager, worked by key
// presses alone through xdotool as a user without a mouse works it: Tab to
// the search, Space, Down to choose the device, Tab to its address, the new
// address typed, Tab to Apply and Enter; the fake device then holds the
// address, as it does after the same work with the mouse. Likewise the
// reset of the device's network settings and its LED blink, and the About box
// by the Menu key or Shift+F10 and the menu item's key.

#include "tests/app/main_window_network_fixture.h"
#include "tests/support/x_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStringList>

namespace {

using test_support::x_server::Framed;
using test_support::x_server::Id;
using test_support::x_server::RunTool;

// Every key xdotool may have left down: a key sent to a window can stay
// held, so each test lets them all go at its end.
const QStringList kKeysUsed = {"Tab", "space", "Down", "Return", "KP_Enter", "period", "Shift_L", "0",
                               "1",   "2",     "5",    "9",      "Menu",     "F10",    "a",       "Escape"};

class MainWindowByKeys : public MainWindowNetworkTest {
protected:
    void TearDown() override {
        RunTool("xdotool", QStringList{"keyup"} + kKeysUsed);
        MainWindowNetworkTest::TearDown();
    }

    // Presses and lets go of each key in turn, as the keyboard sends them
    // to the window that has the focus.
    static bool Press(const QStringList& keys) {
        return RunTool("xdotool", QStringList{"key", "--delay", "30"} + keys);
    }

    static QWidget* Focus() { return QApplication::focusWidget(); }

    // Tab, one press at a time, until `target` has the focus.
    static bool TabTo(QWidget* target, int presses = 12) {
        for (int i = 0; i < presses; ++i) {
            if (Focus() == target) return true;
            QWidget* const before = Focus();
            if (!Press({"Tab"})) return false;
            // A press that moved nothing yet is followed by the next one.
            if (!QTest::qWaitFor([&] { return Focus() != before; }, 5000)) continue;
        }
        return Focus() == target;
    }

    // The main window in front with its one device found by keys, chosen by
    // Down and its address in the fields.
    void SearchAndChooseByKeys(const FakeDevice& device) {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs the real-display runner";
        StartDevices({device});
        ASSERT_NO_FATAL_FAILURE(Open());
        dlg_->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(dlg_.get()); }, 30000)) << "main window not framed";
        ASSERT_TRUE(RunTool("xdotool", {"windowactivate", "--sync", Id(dlg_->winId())}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->isActiveWindow() && Focus() != nullptr; }, 30000));
        dlg_->adapter_combo_->setFocus(Qt::OtherFocusReason);
        // Tab to the search and Space: the list is filled and takes the focus.
        ASSERT_TRUE(Press({"Tab"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Focus() == dlg_->search_button_; }, 30000));
        ASSERT_TRUE(Press({"space"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->device_list_->rowCount() == 1; }, 30000));
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Focus() == dlg_->device_list_; }, 30000));
        ASSERT_TRUE(Press({"Down"}));
        const QString ip = QString::fromStdString(device.ip);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->ip_edit_->text() == ip; }, 30000));
    }
};

TEST_F(MainWindowByKeys, AnAddressSetByKeysAloneReachesTheDevice) {
    ASSERT_NO_FATAL_FAILURE(SearchAndChooseByKeys(Device("00:11:22:33:44:01", "192.0.2.10")));

    // Tab to the address, the new one typed, Tab to Apply and Enter.
    ASSERT_TRUE(Press({"Tab"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Focus() == static_cast<QWidget*>(dlg_->ip_edit_->Field(0)); }, 30000));
    ASSERT_TRUE(Press({"1", "9", "2", "period", "0", "period", "2", "period", "5", "0"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->ip_edit_->text() == "192.0.2.50"; }, 30000));
    ASSERT_TRUE(Press({"Tab", "Tab", "Tab"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Focus() == dlg_->apply_button_; }, 30000));
    ASSERT_TRUE(Press({"Return"}));  // Yes to the question (the box script)
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake_->Device(0).ip == "192.0.2.50"; }, 30000));
    EXPECT_TRUE(WaitIdle());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Apply Confirmation"});
    EXPECT_TRUE(dlg_->isVisible());
}

TEST_F(MainWindowByKeys, ResetAndBlinkByKeysAloneReachTheDevice) {
    FakeDevice device = Device("00:11:22:33:44:01", "192.0.2.10");
    device.factory_ip = "192.0.2.99";
    ASSERT_NO_FATAL_FAILURE(SearchAndChooseByKeys(device));

    // Tab past the addresses and Apply to the reset, Space, and Yes to the
    // question (the box script): the device is back at its factory address.
    ASSERT_TRUE(TabTo(dlg_->reset_button_));
    ASSERT_TRUE(Press({"space"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake_->Device(0).ip == "192.0.2.99"; }, 30000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Restore Confirmation"});

    // The list, refilled, has the focus again: Space chooses the device
    // anew (at its factory address), then on to LED Blink and Space: the
    // device blinks until Space there again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Focus() == dlg_->device_list_; }, 30000));
    ASSERT_TRUE(Press({"space"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->ip_edit_->text() == "192.0.2.99"; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->led_check_->isEnabled(); }, 30000));
    ASSERT_TRUE(TabTo(dlg_->led_check_));
    ASSERT_TRUE(Press({"space"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake_->Device(0).blinks >= 1; }, 30000))
        << "checked " << dlg_->led_check_->isChecked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Focus() == dlg_->led_check_; }, 30000));
    ASSERT_TRUE(Press({"space"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg_->led_check_->isChecked(); }, 30000))
        << "the focus is on " << (Focus() != nullptr ? Focus()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(dlg_->isVisible());
}

TEST_F(MainWindowByKeys, TheMenuKeyAndShiftF10OpenAboutOnce) {
    ASSERT_NO_FATAL_FAILURE(SearchAndChooseByKeys(Device("00:11:22:33:44:01", "192.0.2.10")));
    for (const QString& keys : {QStringLiteral("Menu"), QStringLiteral("shift+F10")}) {
        SCOPED_TRACE(keys.toStdString());
        dlg_->search_button_->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Focus() == dlg_->search_button_; }, 30000));
        ASSERT_TRUE(Press({keys}));
        QPointer<QMenu> menu;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu && menu->isVisible();
            },
            30000));
        // One menu, the window's, with About.
        int menus = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) menus += qobject_cast<QMenu*>(w) && w->isVisible() ? 1 : 0;
        EXPECT_EQ(menus, 1);
        ASSERT_EQ(menu->actions().size(), 1);
        ASSERT_TRUE(Press({"a"}));
        QPointer<QDialog> about;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                about = dlg_->findChild<QDialog*>(QStringLiteral("100"));
                return about && about->isVisible() && about->isActiveWindow();
            },
            30000));
        // Escape closes the About box as its Cancel.
        ASSERT_TRUE(Press({"Escape"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !about || !about->isVisible(); }, 30000));
        delete about.data();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->isActiveWindow(); }, 30000));
    }
    EXPECT_TRUE(dlg_->isVisible());
}

}  // namespace
