// Every debug window kind in both languages, as a screen reader and a
// keyboard user meet it: each control that takes the focus has an accessible
// name, no two buttons of a window share one, group boxes carry a name, and
// Tab walks the window's controls in reading order.

#include "device/frame/debug_window_frame.h"
#include "device/frame/led_images.h"
#include "device/windows/io16/talos_gra_one_dialog.h"
#include "device/windows/window_registry.h"
#include "discovery/connection_info.h"
#include "tests/device/windows/window_kinds.h"
#include "tests/support/offscreen_screens.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QtTest/QTest>
#include <algorithm>
#include <vector>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace window_access {

using device::WindowFamily;

// The same screens as the layout tests of this program, whichever runs first.
void AppWithLayoutScreens() {
    test_support::AppWithScreens({QSize(1600, 900), QSize(1366, 768), QSize(1280, 720), QSize(1024, 768)});
}

using window_kinds::Kind;
using window_kinds::kKinds;
using AccessWindow = window_kinds::OpenWindow;

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

std::string Describe(QWidget* widget) {
    return std::string(widget->metaObject()->className()) + " '" + widget->objectName().toStdString() + "'";
}

// The controls of the shown page (and of the window around it) that take
// the focus by Tab: enabled or not, since a connection enables them.
std::vector<QWidget*> FocusableShown(QWidget* window) {
    std::vector<QWidget*> found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || (widget->focusPolicy() & Qt::TabFocus) == 0) continue;
        found.push_back(widget);
    }
    return found;
}

TEST(DebugWindowAccess, EveryControlThatTakesTheFocusHasANameAndNoTwoButtonsShareOne) {
    AppWithLayoutScreens();
    for (const Kind& kind : kKinds) {
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::string(kind.name) + " language " + std::to_string(language));
            AccessWindow open(kind, language);
            QTabWidget* tabs = open.window->Tabs();
            std::map<QString, std::string> buttons;
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isTabVisible(page)) continue;
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
                SCOPED_TRACE("page " + tabs->tabText(page).toStdString());
                for (QWidget* widget : FocusableShown(open.window)) {
                    const QString name = AccessibleName(widget);
                    EXPECT_FALSE(name.isEmpty()) << Describe(widget);
                    if (qobject_cast<QAbstractButton*>(widget) == nullptr || name.isEmpty()) continue;
                    const auto [it, fresh] = buttons.emplace(name, Describe(widget));
                    if (!fresh && it->second != Describe(widget)) {
                        ADD_FAILURE() << "'" << name.toStdString() << "' names " << it->second << " and "
                                      << Describe(widget);
                    }
                }
                for (QGroupBox* group : open.window->findChildren<QGroupBox*>()) {
                    if (!group->isVisible()) continue;
                    EXPECT_FALSE(AccessibleName(group).isEmpty()) << Describe(group);
                }
            }
        }
    }
}

// The controls Tab stops at, in the order it visits them from the window on.
std::vector<QWidget*> TabStops(QWidget* window) {
    std::vector<QWidget*> stops;
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain()) {
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) != 0 && w->focusProxy() == nullptr) stops.push_back(w);
    }
    return stops;
}

TEST(DebugWindowAccess, TabRunsFromTheModelControlsToThePageTabsToTheShownPage) {
    AppWithLayoutScreens();
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        AccessWindow open(kind, 1);
        QTabWidget* tabs = open.window->Tabs();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            SCOPED_TRACE("page " + tabs->tabText(page).toStdString());
            const std::vector<QWidget*> stops = TabStops(open.window);
            const auto bar = std::find(stops.begin(), stops.end(), tabs->tabBar());
            ASSERT_NE(bar, stops.end());
            QWidget* shown = tabs->currentWidget();
            int model = 0, on_page = 0;
            for (auto it = stops.begin(); it != stops.end(); ++it) {
                if (shown->isAncestorOf(*it)) {
                    EXPECT_GT(it, bar) << Describe(*it);
                    ++on_page;
                } else if (*it != tabs->tabBar()) {
                    EXPECT_LT(it, bar) << Describe(*it);
                    ++model;
                }
            }
            EXPECT_GT(on_page, 0);
            // A page switch by keyboard leaves the focus on the page tabs.
            open.window->activateWindow();
            tabs->tabBar()->setFocus();
            QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
            EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar());
            tabs->setCurrentIndex(page);
        }
    }
}

// What the LED announces is checked on the accessibility bus (the AT-SPI
// test): Qt's offscreen platform has no accessibility to send it to.
TEST(DebugWindowAccess, AnLedTellsItsMeaningAndState) {
    AppWithLayoutScreens();
    AccessWindow open(kKinds[0], 0);
    auto* led = open.window->findChild<QLabel*>(QString::number(TALOSGRAONE_DIALOG::kFirstInputLed + 3));
    ASSERT_NE(led, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(led);
    ASSERT_NE(face, nullptr);
    // A read-only check box, the role a screen reader reads a state of; the
    // LED takes the focus, where it is read.
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_TRUE(face->state().readOnly);
    EXPECT_TRUE(face->state().focusable);
    EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8("输入DI3状态灯"));
    EXPECT_EQ(face->text(QAccessible::Description), QString::fromUtf8("灭"));
    EXPECT_FALSE(face->state().checked);
    device::SetLed(led, device::Led::Green);
    EXPECT_EQ(face->text(QAccessible::Description), QString::fromUtf8("亮，绿色"));
    EXPECT_TRUE(face->state().checked);
    device::SetLed(led, device::Led::Grey);
    EXPECT_FALSE(face->state().checked);
}

// Every object a screen reader reaches from `face` by its children, each
// found at the index its parent gives it and naming that parent.
void Reachable(QAccessibleInterface* face, std::vector<QAccessibleInterface*>& found) {
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        if (child == nullptr) {
            ADD_FAILURE() << "no child " << i << " of " << face->text(QAccessible::Name).toStdString();
            continue;
        }
        EXPECT_EQ(face->indexOfChild(child), i) << child->text(QAccessible::Name).toStdString();
        EXPECT_EQ(child->parent(), face) << child->text(QAccessible::Name).toStdString();
        found.push_back(child);
        Reachable(child, found);
    }
}

// The labels beside `light` in the grid it is laid out in (left and right)
// whose text its name holds: its caption.
std::vector<QLabel*> CaptionsOf(QLabel* light) {
    std::vector<QLabel*> captions;
    QWidget* holder = light->parentWidget();
    std::vector<QGridLayout*> grids = {qobject_cast<QGridLayout*>(holder->layout())};
    for (QGridLayout* grid : holder->findChildren<QGridLayout*>()) grids.push_back(grid);
    for (QGridLayout* grid : grids) {
        const int index = grid == nullptr ? -1 : grid->indexOf(light);
        if (index < 0) continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        for (const int beside : {column - 1, column + columns}) {
            QLayoutItem* item = beside < 0 ? nullptr : grid->itemAtPosition(row, beside);
            auto* label = item == nullptr ? nullptr : qobject_cast<QLabel*>(item->widget());
            if (label != nullptr && !label->text().trimmed().isEmpty() &&
                AccessibleName(light).contains(label->text().trimmed()))
                captions.push_back(label);
        }
    }
    return captions;
}

// The caption beside a status light repeats what the light's name says: a
// screen reader meets the light, by its name and state, and not its caption
// again as loose text. Every light stays reachable.
TEST(DebugWindowAccess, AStatusLightIsReadOnceWithoutItsCaptionBesideIt) {
    AppWithLayoutScreens();
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        AccessWindow open(kind, 1);
        std::vector<QAccessibleInterface*> reached;
        Reachable(QAccessible::queryAccessibleInterface(open.window), reached);
        const auto reachable = [&](QWidget* widget) {
            return std::any_of(reached.begin(), reached.end(),
                               [&](QAccessibleInterface* face) { return face->object() == widget; });
        };
        for (QLabel* light : open.window->findChildren<QLabel*>()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(light);
            if (face == nullptr || face->role() != QAccessible::CheckBox) continue;
            EXPECT_TRUE(reachable(light)) << AccessibleName(light).toStdString() << " cannot be reached";
            for (QLabel* caption : CaptionsOf(light)) {
                EXPECT_FALSE(reachable(caption))
                    << "the caption '" << caption->text().toStdString() << "' is read beside the light '"
                    << AccessibleName(light).toStdString() << "'";
            }
        }
    }
}

}  // namespace window_access
