// Every debug window kind worked by Tab and Shift+Tab alone, on each of its
// pages: a round of Tab runs from the page tabs through the shown page, then
// through the window's own controls back to the page tabs, reaching every
// control that takes the focus once; Shift+Tab runs the same round
// backwards.

#include "tests/device/windows/window_tab_order.h"

#include "device/frame/debug_window_frame.h"
#include "tests/device/windows/window_kinds.h"
#include "tests/support/offscreen_screens.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace window_tab_order {
namespace {

void AppWithTabOrderScreens() {
    test_support::AppWithScreens({QSize(1600, 900), QSize(1366, 768), QSize(1280, 720), QSize(1024, 768)});
}

// One press of Tab (or Shift+Tab) on the control that has the focus; the
// control that has it then.
QWidget* PressTab(bool forward) {
    QWidget* at = QApplication::focusWidget();
    if (at == nullptr) return nullptr;
    QTest::keyClick(at, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    return QApplication::focusWidget();
}

TEST(DebugWindowTabOrder, TabRunsTheWindowsOwnControlsThePageTabsAndThePageOnEveryPageBothWays) {
    AppWithTabOrderScreens();
    for (const TabKind& kind : kTabKinds) {
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::string(kind.name) + " language " + std::to_string(language));
            window_kinds::OpenWindow open({kind.family, kind.name}, language, nullptr, kind.sub_model);
            device::DebugWindowFrame* window = open.window;
            // Every control enabled, as a connection to a device that takes
            // commands leaves them.
            for (QWidget* widget : window->findChildren<QWidget*>()) widget->setEnabled(true);
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QTabWidget* tabs = window->Tabs();
            QTabBar* bar = tabs->tabBar();
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
                SCOPED_TRACE("page " + tabs->tabText(page).toStdString());
                const std::vector<QWidget*> reachable = Reachable(*window);
                bar->setFocus(Qt::TabFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), bar);
                std::vector<QWidget*> round;
                for (std::size_t i = 0; i < reachable.size(); ++i) round.push_back(PressTab(true));
                EXPECT_EQ(CheckRound(*window, reachable, round), "");
                // Shift+Tab from the page tabs: the same round backwards.
                ASSERT_EQ(QApplication::focusWidget(), bar);
                std::vector<QWidget*> back;
                for (std::size_t i = 0; i < reachable.size(); ++i) back.push_back(PressTab(false));
                EXPECT_EQ(Reversed(round), back);
            }
        }
    }
}

}  // namespace
}  // namespace window_tab_order
