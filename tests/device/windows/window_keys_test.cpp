// Every debug window kind worked by keys alone, on each of its pages: a
// round of Tab runs from the page tabs through the shown page, then through
// the window's own controls back to the page tabs, reaching every control
// that takes the focus once, and Shift+Tab runs the same round backwards;
// Enter presses the push button that has the focus and Escape does nothing
// anywhere; the administrator key opens the page that nine clicks open; a
// group of status lights is one stop of Tab with the arrow keys inside, and
// a focused light shows a frame; Ctrl+Tab changes the page from anywhere.

#include "tests/device/windows/window_tab_order.h"

#include "device/frame/debug_window_frame.h"
#include "device/frame/led_access.h"
#include "device/pages/tab_sub_dialog_tftpclient.h"
#include "tests/device/windows/window_kinds.h"
#include "tests/support/offscreen_screens.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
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

// A window of the kind, opened as the opener does, every control enabled as
// a connection to a device that takes commands leaves them, with the
// keyboard.
struct KeyWindow {
    KeyWindow(const TabKind& kind, int language) : open({kind.family, kind.name}, language, nullptr, kind.sub_model) {
        for (QWidget* widget : open.window->findChildren<QWidget*>()) widget->setEnabled(true);
        open.window->activateWindow();
        active = QTest::qWaitForWindowActive(open.window);
    }
    window_kinds::OpenWindow open;
    bool active = false;
};

// Each kind's window worked by keys, on each of its pages in turn: `check`
// is given the kind's place in kTabKinds, the window and its pages.
void OnEveryPageOfEveryKind(const std::function<void(std::size_t, device::DebugWindowFrame*, QTabWidget*)>& check) {
    for (std::size_t k = 0; k < std::size(kTabKinds); ++k) {
        const TabKind& kind = kTabKinds[k];
        SCOPED_TRACE(kind.name);
        KeyWindow key_window(kind, 1);
        ASSERT_TRUE(key_window.active);
        device::DebugWindowFrame* window = key_window.open.window;
        QTabWidget* tabs = window->Tabs();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            SCOPED_TRACE("page " + tabs->tabText(page).toStdString());
            check(k, window, tabs);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// The windows visible besides the debug window: boxes, dialogs, menus.
int OtherWindowsShown(const QWidget* window) {
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) shown += w != window && w->isVisible() ? 1 : 0;
    return shown;
}

TEST(DebugWindowKeys, EnterPressesTheFocusedPushButtonAndEscapeDoesNothingOnEveryPage) {
    AppWithTabOrderScreens();
    OnEveryPageOfEveryKind([](std::size_t, device::DebugWindowFrame* window, QTabWidget*) {
        const int others = OtherWindowsShown(window);
        // A push button's press by key ends a short moment later, as a
        // click does: every button of the page is pressed, each once,
        // before the presses are waited for.
        std::vector<std::unique_ptr<QSignalSpy>> clicks;
        std::vector<QPushButton*> buttons;
        for (QWidget* control : Reachable(*window)) {
            SCOPED_TRACE(Describe(control));
            control->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), control);
            QTest::keyClick(control, Qt::Key_Escape);
            EXPECT_EQ(QApplication::focusWidget(), control);
            EXPECT_EQ(OtherWindowsShown(window), others);
            EXPECT_TRUE(window->isVisible());
            auto* button = qobject_cast<QPushButton*>(control);
            if (button == nullptr) continue;
            // What the button does is its page's test; here only that
            // Enter presses it, once.
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            clicks.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
            buttons.push_back(button);
        }
        for (int presses = 1; presses <= 2; ++presses) {
            const Qt::Key key = presses == 1 ? Qt::Key_Return : Qt::Key_Enter;
            for (QPushButton* button : buttons) {
                button->setFocus(Qt::TabFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), button);
                QTest::keyClick(button, key);
            }
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const auto& spy : clicks) {
                        if (spy->count() < presses) return false;
                    }
                    return true;
                },
                30000));
            for (size_t i = 0; i < buttons.size(); ++i) {
                EXPECT_EQ(clicks[i]->count(), presses) << Describe(buttons[i]);
            }
            EXPECT_TRUE(window->isVisible());
        }
    });
}

TEST(DebugWindowKeys, TheAdministratorKeyOpensThePageThatNineClicksOpen) {
    AppWithTabOrderScreens();
    for (const TabKind& kind : kTabKinds) {
        SCOPED_TRACE(kind.name);
        window_kinds::OpenWindow by_clicks({kind.family, kind.name}, 1, nullptr, kind.sub_model);
        device::DebugWindowFrame* clicked = by_clicks.window;
        for (int i = 0; i < device::DebugWindowFrame::kAdminClicks; ++i) {
            clicked->OnAdminStaticClicked();
            clicked->OnAdminStaticDblClk();
        }
        KeyWindow by_key(kind, 1);
        ASSERT_TRUE(by_key.active);
        device::DebugWindowFrame* keyed = by_key.open.window;
        // From a text field, which has keys of its own, as from anywhere in
        // the window.
        QWidget* from = keyed->Tabs()->tabBar();
        for (QLineEdit* edit : keyed->findChildren<QLineEdit*>()) {
            if (edit->isVisible() && edit->focusPolicy() != Qt::NoFocus) from = edit;
        }
        from->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), from);
        QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(clicked->AdminRevealed());
        EXPECT_TRUE(keyed->AdminRevealed());
        ASSERT_EQ(keyed->Tabs()->count(), clicked->Tabs()->count());
        for (int i = 0; i < clicked->Tabs()->count(); ++i) {
            EXPECT_EQ(keyed->Tabs()->tabText(i), clicked->Tabs()->tabText(i));
        }
        EXPECT_EQ(keyed->Tabs()->currentWidget(), keyed->AdminPage()->PageWidget());
        auto firmware_mode = [](device::DebugWindowFrame* w) {
            return dynamic_cast<TAB_SUB_DIALOG_TFTPCLIENT&>(*w->FirmwarePage()).AdminMode();
        };
        EXPECT_EQ(firmware_mode(keyed), firmware_mode(clicked));
        // The focus on the page tabs, which read the page's name; the key
        // again, from another page, shows the page once more.
        EXPECT_EQ(QApplication::focusWidget(), keyed->Tabs()->tabBar());
        keyed->Tabs()->setCurrentIndex(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(keyed->Tabs()->currentWidget(), keyed->AdminPage()->PageWidget());
        EXPECT_EQ(keyed->Tabs()->count(), clicked->Tabs()->count());
    }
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

// The status lights of the window and of the shown page that are on the
// screen now.
std::vector<QLabel*> LightsShown(const QWidget& window) {
    std::vector<QLabel*> lights;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisible() && !device::LedStateText(label).isEmpty()) lights.push_back(label);
    }
    return lights;
}

bool IsLight(QWidget* widget) {
    auto* label = qobject_cast<QLabel*>(widget);
    return label != nullptr && !device::LedStateText(label).isEmpty();
}

// A recording page's state light stands alone beside its channel's
// controls: a group of one.
bool StandsAlone(QWidget* light) {
    const QString name = light->accessibleName();
    return name.startsWith(QStringLiteral("Recording state")) || name.startsWith(QString::fromUtf8("录制状态"));
}

// The lights the arrow keys visit from `light`: Home, then Right (or Down)
// until the focus stays; then End and Left (or Up) back the same way.
std::vector<QWidget*> WalkByArrows(QWidget* light, Qt::Key forward, Qt::Key back) {
    std::vector<QWidget*> walk;
    light->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    walk.push_back(QApplication::focusWidget());
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), forward);
        if (QApplication::focusWidget() == walk.back()) break;
        walk.push_back(QApplication::focusWidget());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), walk.back()) << "End";
    std::vector<QWidget*> backwards{QApplication::focusWidget()};
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), back);
        if (QApplication::focusWidget() == backwards.back()) break;
        backwards.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(std::vector<QWidget*>(backwards.rbegin(), backwards.rend()), walk);
    return walk;
}

TEST(DebugWindowTabOrder, EachGroupOfStatusLightsIsOneStopOfTabWithTheArrowKeysInside) {
    AppWithTabOrderScreens();
    // The groups of lights of each kind's own controls: the inputs and the
    // outputs of the I/O windows, the status lights of the others.
    const int own_groups[] = {2, 2, 1, 1, 1, 1};
    static_assert(std::size(own_groups) == std::size(kTabKinds));
    OnEveryPageOfEveryKind([&](std::size_t k, device::DebugWindowFrame* window, QTabWidget* tabs) {
        const std::vector<QLabel*> lights = LightsShown(*window);
        std::set<QWidget*> visited;
        int own_stops = 0;
        for (QWidget* stop : Reachable(*window)) {
            if (!IsLight(stop)) continue;
            SCOPED_TRACE(Describe(stop));
            own_stops += tabs->isAncestorOf(stop) ? 0 : 1;
            std::vector<QWidget*> group;
            for (Qt::Key forward : {Qt::Key_Right, Qt::Key_Down}) {
                const std::vector<QWidget*> walk =
                    WalkByArrows(stop, forward, forward == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Up);
                EXPECT_NE(std::find(walk.begin(), walk.end(), stop), walk.end());
                if (!StandsAlone(stop)) {
                    EXPECT_GT(walk.size(), 1u);
                }
                for (QWidget* at : walk) EXPECT_TRUE(IsLight(at)) << Describe(at);
                if (forward == Qt::Key_Down) {
                    EXPECT_EQ(walk, group);
                    continue;
                }
                group = walk;
                // A light that Tab does not stop at is reached by the
                // arrows from one stop only.
                for (QWidget* at : walk) EXPECT_TRUE(visited.insert(at).second) << Describe(at);
            }
            // Tab and Shift+Tab leave the group from whichever light has
            // the focus.
            for (Qt::Key end : {Qt::Key_End, Qt::Key_Home}) {
                stop->setFocus(Qt::TabFocusReason);
                QTest::keyClick(stop, end);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                                end == Qt::Key_End ? Qt::NoModifier : Qt::ShiftModifier);
                EXPECT_EQ(std::find(group.begin(), group.end(), QApplication::focusWidget()), group.end())
                    << Describe(QApplication::focusWidget());
            }
        }
        for (QLabel* light : lights) EXPECT_EQ(visited.count(light), 1u) << Describe(light);
        EXPECT_EQ(own_stops, own_groups[k]);
    });
}

TEST(DebugWindowKeys, CtrlTabChangesThePageFromTheWindowsOwnControlsAndLeavesTheFocusThere) {
    AppWithTabOrderScreens();
    for (const TabKind& kind : kTabKinds) {
        SCOPED_TRACE(kind.name);
        KeyWindow key_window(kind, 1);
        ASSERT_TRUE(key_window.active);
        device::DebugWindowFrame* window = key_window.open.window;
        QTabWidget* tabs = window->Tabs();
        ASSERT_GT(tabs->count(), 1);
        QWidget* own = nullptr;
        for (QWidget* control : Reachable(*window)) {
            if (control != tabs && !tabs->isAncestorOf(control) && !qobject_cast<QLineEdit*>(control)) {
                own = control;
                break;
            }
        }
        ASSERT_NE(own, nullptr);
        own->setFocus(Qt::TabFocusReason);
        tabs->setCurrentIndex(tabs->count() - 1);
        // Round from the last page to the first and back.
        QTest::keyClick(own, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), own);
        QTest::keyClick(own, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 1);
        QTest::keyClick(own, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tabs->currentIndex(), 0);
        QTest::keyClick(own, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);
        QTest::keyClick(own, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 0);
        QTest::keyClick(own, Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);
        EXPECT_EQ(QApplication::focusWidget(), own);
    }
}

// Where a widget's pixels differ between two pictures of it.
std::vector<QPoint> Differences(const QImage& a, const QImage& b) {
    std::vector<QPoint> at;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) at.emplace_back(x, y);
        }
    }
    return at;
}

TEST(DebugWindowKeys, AFocusedStatusLightShowsAFrameAroundItAndNoFill) {
    AppWithTabOrderScreens();
    for (const TabKind& kind : kTabKinds) {
        SCOPED_TRACE(kind.name);
        // The style the program draws with.
        std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Windows")));
        ASSERT_NE(style, nullptr);
        KeyWindow key_window(kind, 1);
        ASSERT_TRUE(key_window.active);
        QWidget* light = nullptr;
        for (QWidget* stop : Reachable(*key_window.open.window)) {
            if (IsLight(stop) && !key_window.open.window->Tabs()->isAncestorOf(stop)) light = stop;
        }
        ASSERT_NE(light, nullptr);
        light->setStyle(style.get());
        key_window.open.window->Tabs()->tabBar()->setFocus(Qt::TabFocusReason);
        const QImage plain = light->grab().toImage();
        light->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), light);
        const QImage focused = light->grab().toImage();
        const std::vector<QPoint> changed = Differences(plain, focused);
        // A frame: pixels change around the light, none inside the frame.
        ASSERT_FALSE(changed.empty());
        QRect frame;
        for (const QPoint& p : changed) frame |= QRect(p, QSize(1, 1));
        const QRect inside = frame.adjusted(2, 2, -2, -2);
        for (const QPoint& p : changed) EXPECT_FALSE(inside.contains(p)) << p.x() << "," << p.y();
        EXPECT_GE(frame.width(), 12);
        EXPECT_GE(frame.height(), 12);
        light->setStyle(nullptr);
    }
}

}  // namespace
}  // namespace window_tab_order
