// A debug window on a real X screen under a window manager, connected to its
// fake device and worked by keys through xdotool as a person without a mouse
// works it: a round of Tab from the page tabs runs through the page, then the
// window's own controls, back to the page tabs, every control once;
// Shift+Tab runs it backwards; Ctrl+Shift+A opens the administrator page.

#include "tests/device/windows/real_boxes/real_desktop.h"
#include "tests/device/windows/window_tab_order.h"

#include <QTabBar>
#include <QTabWidget>

using namespace std::chrono_literals;
using namespace real_desktop;

namespace {

class WindowKeys : public WindowBoxes {
protected:
    void TearDown() override {
        RunTool("xdotool", {"keyup", "Tab", "Shift_L", "Control_L", "a"});
        WindowBoxes::TearDown();
    }

    // One press of `keys` on the window that has the focus; the control that
    // has the focus once it moved (or the same after a generous wait).
    static QWidget* PressAndFollow(const QString& keys) {
        QWidget* const before = QApplication::focusWidget();
        if (!RunTool("xdotool", {"key", "--delay", "30", keys})) return nullptr;
        frame_test::WaitUntil([&] { return QApplication::focusWidget() != before; }, 5s);
        return QApplication::focusWidget();
    }
};

TEST_F(WindowKeys, TabRunsTheWindowsRoundBothWaysAndTheAdministratorKeyOpensItsPage) {
    fakes::FakeModbusDevice& device = StartDevice(kEncoder);
    OpenMainWindow();
    QPointer<device::DebugWindowFrame> window = OpenWindow(kEncoder, "00:11:22:33:77:04");
    ASSERT_TRUE(window);
    // Connected, its command buttons enabled by the device's answer.
    auto own_enabled = [&] {
        for (QWidget* w : window_tab_order::Reachable(*window)) {
            if (w != window->Tabs() && !window->Tabs()->isAncestorOf(w)) return true;
        }
        return false;
    };
    ASSERT_TRUE(frame_test::WaitUntil([&] { return Polling(window, device) && own_enabled(); }, 30s));
    ASSERT_TRUE(RunTool("xdotool", {"windowactivate", "--sync", QString::number(window->winId())}));
    ASSERT_TRUE(frame_test::WaitUntil([&] { return QApplication::activeWindow() == window; }, 30s));
    QTabBar* bar = window->Tabs()->tabBar();
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(frame_test::WaitUntil([&] { return QApplication::focusWidget() == bar; }, 30s));

    const std::vector<QWidget*> reachable = window_tab_order::Reachable(*window);
    std::vector<QWidget*> round;
    for (std::size_t i = 0; i < reachable.size(); ++i) round.push_back(PressAndFollow("Tab"));
    EXPECT_EQ(window_tab_order::CheckRound(*window, reachable, round), "");
    std::vector<QWidget*> back;
    for (std::size_t i = 0; i < reachable.size(); ++i) back.push_back(PressAndFollow("shift+Tab"));
    EXPECT_EQ(window_tab_order::Reversed(round), back);

    ASSERT_TRUE(RunTool("xdotool", {"key", "ctrl+shift+a"}));
    EXPECT_TRUE(frame_test::WaitUntil(
        [&] { return window->AdminRevealed() && window->Tabs()->currentWidget() == window->AdminPage()->PageWidget(); },
        30s));
    EXPECT_TRUE(frame_test::WaitUntil([&] { return QApplication::focusWidget() == bar; }, 30s));
    window->close();
    EXPECT_TRUE(frame_test::WaitUntil([&] { return !window || window->Closed(); }, 1s));
}

}  // namespace
