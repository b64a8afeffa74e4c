// Every debug window kind in both languages on screens of given sizes: the
// window opens inside the screen's available area, its grids and log boxes
// grow and shrink with it while the rest keeps its layout, and the value
// boxes of the process-data pages show the widest value whole.

#include "device/frame/debug_window_frame.h"
#include "device/windows/encoder/pelikrun_dialog.h"
#include "device/windows/mixed/mixed_io_values.h"
#include "device/windows/window_registry.h"
#include "discovery/connection_info.h"
#include "tests/device/windows/window_kinds.h"
#include "tests/support/offscreen_screens.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QScrollArea>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>
#include <cstdlib>

namespace {

using device::WindowFamily;

struct ScreenSize {
    int width;
    int height;
};
// Side by side, left to right: two where every window fits, two smaller.
constexpr ScreenSize kScreens[] = {{1600, 900}, {1366, 768}, {1280, 720}, {1024, 768}};

// The application, on offscreen screens of the sizes above (made once, before
// the first window).
QApplication& AppWithScreens() {
    std::vector<QSize> sizes;
    for (const ScreenSize& s : kScreens) sizes.emplace_back(s.width, s.height);
    return test_support::AppWithScreens(sizes);
}

QScreen* ScreenOf(const ScreenSize& size) { return test_support::ScreenOfSize(QSize(size.width, size.height)); }

using window_kinds::Kind;
using window_kinds::kKinds;
using window_kinds::OpenWindow;

TEST(DebugWindowLayout, EveryWindowOpensInsideTheAvailableAreaOfItsScreen) {
    AppWithScreens();
    for (const ScreenSize& size : kScreens) {
        QScreen* screen = ScreenOf(size);
        ASSERT_NE(screen, nullptr) << size.width;
        const QRect area = screen->availableGeometry();
        for (const Kind& kind : kKinds) {
            for (int language : {0, 1}) {
                SCOPED_TRACE(std::string(kind.name) + " language " + std::to_string(language) + " on " +
                             std::to_string(size.width) + "x" + std::to_string(size.height));
                OpenWindow open(kind, language, screen);
                const QRect frame = open.window->frameGeometry();
                EXPECT_TRUE(area.contains(frame))
                    << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
                EXPECT_EQ(frame.topLeft(), area.topLeft());
                // Where the window's least size fits the area, the grid and the
                // log box lie wholly inside it; where it does not, the window's
                // content scrolls to show what lies beyond.
                const auto* scroll = open.window->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
                ASSERT_NE(scroll, nullptr);
                const QSize least = scroll->widget()->minimumSizeHint();
                const QSize view = scroll->viewport()->size();
                if (least.width() > view.width()) {
                    EXPECT_GE(scroll->horizontalScrollBar()->maximum(), least.width() - view.width());
                }
                if (least.height() > view.height()) {
                    EXPECT_GE(scroll->verticalScrollBar()->maximum(), least.height() - view.height());
                }
                if (least.width() > view.width() || least.height() > view.height()) continue;
                for (QWidget* page :
                     {open.window->ParamPage()->PageWidget(), open.window->FirmwarePage()->PageWidget()}) {
                    open.ShowPage(page);
                    QWidget* box = page == open.window->ParamPage()->PageWidget() ? open.ParamGrid() : open.LogBox();
                    ASSERT_NE(box, nullptr);
                    const QRect on_screen(box->mapToGlobal(QPoint(0, 0)), box->size());
                    EXPECT_TRUE(area.contains(on_screen));
                }
            }
        }
    }
}

TEST(DebugWindowLayout, GridsAndLogBoxesTakeEveryChangeOfTheWindowsSize) {
    AppWithScreens();
    QScreen* screen = ScreenOf(kScreens[0]);
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    for (const Kind& kind : kKinds) {
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::string(kind.name) + " language " + std::to_string(language));
            OpenWindow open(kind, language, screen);
            device::DebugWindowFrame* w = open.window;
            // The controls outside the tabs, with their heights.
            std::vector<std::pair<QWidget*, int>> rest;
            for (QWidget* child : w->findChildren<QWidget*>()) {
                const bool control = qobject_cast<QAbstractButton*>(child) || qobject_cast<QLabel*>(child) ||
                                     qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) ||
                                     (qobject_cast<QAbstractSlider*>(child) && !qobject_cast<QScrollBar*>(child)) ||
                                     qobject_cast<QGroupBox*>(child);
                if (control && child->isVisible() && !w->Tabs()->isAncestorOf(child))
                    rest.emplace_back(child, child->height());
            }
            ASSERT_FALSE(rest.empty());
            for (QWidget* page : {w->ParamPage()->PageWidget(), w->FirmwarePage()->PageWidget()}) {
                open.ShowPage(page);
                QWidget* box = page == w->ParamPage()->PageWidget() ? open.ParamGrid() : open.LogBox();
                ASSERT_NE(box, nullptr);
                const QSize window = w->size();
                const QSize before = box->size();
                // Wider where the screen has room, narrower where it has not;
                // lower in any case.
                const int dw = window.width() + 100 <= area.width() ? 100 : -100;
                const QSize changed = window + QSize(dw, -100);
                ASSERT_GE(changed.width(), w->minimumSizeHint().width());
                ASSERT_GE(changed.height(), w->minimumSizeHint().height());
                w->resize(changed);
                QApplication::processEvents();
                EXPECT_EQ(box->size(), before + QSize(dw, -100));
                for (const auto& [widget, height] : rest)
                    EXPECT_EQ(widget->height(), height)
                        << widget->metaObject()->className() << " " << widget->objectName().toStdString();
                w->resize(window);
                QApplication::processEvents();
                EXPECT_EQ(box->size(), before);
            }
        }
    }
}

// The widest texts of a signed 32-bit value: the lowest value, and the
// longest values made of one digit each, whatever digit the font draws widest.
int WidestValueWidth(const QFontMetrics& metrics) {
    int widest = metrics.horizontalAdvance(QStringLiteral("-2147483648"));
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QStringLiteral("-1") + QString(9, QLatin1Char(digit))));
    return widest;
}

// Where a line edit draws its text: its contents rectangle less its text
// margins and the two pixels it keeps on either side of the text.
int TextRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return contents.marginsRemoved(edit->textMargins()).width() - 2 * 2;
}

TEST(DebugWindowLayout, ProcessDataValueBoxesShowTheWidestValueWhole) {
    AppWithScreens();
    const Kind kinds[] = {kKinds[2], kKinds[3]};
    for (const ScreenSize& size : kScreens) {
        for (const Kind& kind : kinds) {
            for (int language : {0, 1}) {
                SCOPED_TRACE(std::string(kind.name) + " language " + std::to_string(language) + " on " +
                             std::to_string(size.width));
                OpenWindow open(kind, language, ScreenOf(size));
                QWidget* page = open.window->ProcessDataPage()->PageWidget();
                open.ShowPage(page);
                const QList<QLineEdit*> boxes = page->findChildren<QLineEdit*>();
                ASSERT_EQ(boxes.size(), kind.family == WindowFamily::Encoder ? 7 : 20);
                for (const QLineEdit* box : boxes) {
                    // The text and the cursor after it.
                    EXPECT_GE(TextRoom(box), WidestValueWidth(box->fontMetrics()) + 1)
                        << box->objectName().toStdString();
                }
            }
        }
    }
}

// The values the mixed I/O and encoder windows show beside their tabs: the
// analog inputs and outputs, the encoder's positions, speed and offsets.
TEST(DebugWindowLayout, WindowValueBoxesShowTheWidestValueWhole) {
    AppWithScreens();
    std::vector<int> mixed_ids(device::mixed_io::kAnalogInputEditIds.begin(),
                               device::mixed_io::kAnalogInputEditIds.end());
    mixed_ids.insert(mixed_ids.end(), device::mixed_io::kAnalogOutputEditIds.begin(),
                     device::mixed_io::kAnalogOutputEditIds.end());
    const std::vector<int> encoder_ids(PELIKRUN_DIALOG::kValueEditIds.begin(), PELIKRUN_DIALOG::kValueEditIds.end());
    const std::pair<Kind, std::vector<int>> cases[] = {{kKinds[1], mixed_ids}, {kKinds[2], encoder_ids}};
    for (const ScreenSize& size : kScreens) {
        for (const auto& [kind, ids] : cases) {
            for (int language : {0, 1}) {
                SCOPED_TRACE(std::string(kind.name) + " language " + std::to_string(language) + " on " +
                             std::to_string(size.width));
                OpenWindow open(kind, language, ScreenOf(size));
                for (int id : ids) {
                    const auto* box = open.window->findChild<QLineEdit*>(QString::number(id));
                    ASSERT_NE(box, nullptr) << id;
                    EXPECT_GE(TextRoom(box), WidestValueWidth(box->fontMetrics()) + 1) << id;
                }
            }
        }
    }
}

// Where a control lies in its window.
QRect InWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

// The motor driver's status line runs along the bottom of its window, under
// the commands and the tab control: MAC, IP, device temperature, power-on
// count, connection status, DC bus voltage and driver IC temperature, in
// this order from the left. The other windows show MAC, IP and status in a
// row above their own controls, and temperature and power-on count under it.
TEST(DebugWindowLayout, TheMotorDriversStatusLineRunsAlongTheBottomAndTheOthersKeepTheirRowsAtTheTop) {
    AppWithScreens();
    using F = device::DebugWindowFrame;
    for (const ScreenSize& size : {kScreens[0], kScreens[1]}) {
        for (const Kind& kind : kKinds) {
            for (int language : {0, 1}) {
                SCOPED_TRACE(std::string(kind.name) + " language " + std::to_string(language) + " on " +
                             std::to_string(size.width));
                OpenWindow open(kind, language, ScreenOf(size));
                device::DebugWindowFrame* w = open.window;
                auto statics = [w](std::initializer_list<int> ids) {
                    std::vector<QLabel*> found;
                    for (int id : ids) {
                        auto* label = w->findChild<QLabel*>(QString::number(id));
                        EXPECT_NE(label, nullptr) << id;
                        if (label != nullptr) found.push_back(label);
                    }
                    return found;
                };
                const QRect tabs = InWindow(w->Tabs());
                if (kind.family != WindowFamily::MotorDriver) {
                    const std::vector<QLabel*> top = statics({F::kMacStaticId, F::kIpStaticId, F::kStatusStaticId});
                    const std::vector<QLabel*> under = statics({F::kTemperatureStaticId, F::kPowerOnStaticId});
                    ASSERT_EQ(top.size() + under.size(), 5u);
                    for (QLabel* label : top) EXPECT_LT(InWindow(label).bottom(), InWindow(under[0]).top());
                    for (QLabel* label : under) EXPECT_LT(InWindow(label).bottom(), tabs.top());
                    continue;
                }
                const std::vector<QLabel*> line =
                    statics({F::kMacStaticId, F::kIpStaticId, F::kTemperatureStaticId, F::kPowerOnStaticId,
                             F::kStatusStaticId, 1127 /* DC bus */, 1128 /* driver IC temperature */});
                ASSERT_EQ(line.size(), 7u);
                int left = -1;
                for (QLabel* label : line) {
                    SCOPED_TRACE(label->objectName().toStdString());
                    EXPECT_TRUE(label->isVisible());
                    const QRect at = InWindow(label);
                    EXPECT_GT(at.top(), tabs.bottom());
                    EXPECT_NEAR(at.center().y(), InWindow(line[0]).center().y(), 2);
                    EXPECT_GT(at.left(), left);
                    left = at.right();
                    // Each value has its caption on its left, in the same line.
                    const QLabel* caption = nullptr;
                    for (QLabel* other : w->findChildren<QLabel*>()) {
                        const QRect o = InWindow(other);
                        if (other != label && other->isVisible() && !other->text().isEmpty() && o.right() < at.left() &&
                            std::abs(o.center().y() - at.center().y()) <= 2 &&
                            (caption == nullptr || o.right() > InWindow(caption).right())) {
                            caption = other;
                        }
                    }
                    ASSERT_NE(caption, nullptr);
                    EXPECT_TRUE(caption->text().endsWith(QLatin1Char(':')) || caption->text().endsWith(QChar(0xFF1A)))
                        << caption->text().toStdString();
                }
            }
        }
    }
}

// The room a window gets on a screen whose desktop has a panel that the
// platform does not report (Wayland), less a window frame.
struct Room {
    ScreenSize screen;
    QSize window;
};

// The scroll area nearest round `widget`, below the window's own one.
QScrollArea* InnerScroll(QWidget* widget, const QScrollArea* outer) {
    for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(w);
        if (scroll != nullptr) return scroll == outer ? nullptr : scroll;
    }
    return nullptr;
}

// On 1366x768 and 1280x720 with a panel taken off, every window shows its
// own controls and the buttons of each page without being scrolled: where
// a page is larger than its tab, the page scrolls inside the tab, downwards
// only.
TEST(DebugWindowLayout, EveryButtonShowsWithoutScrollingTheWindowOnSmallScreensWithAPanel) {
    AppWithScreens();
    const Room rooms[] = {{kScreens[1], QSize(1366 - 8, 768 - 48 - 41)}, {kScreens[2], QSize(1280 - 8, 720 - 48 - 41)}};
    for (const Room& room : rooms) {
        for (const Kind& kind : kKinds) {
            for (int language : {0, 1}) {
                SCOPED_TRACE(std::string(kind.name) + " language " + std::to_string(language) + " in " +
                             std::to_string(room.window.width()) + "x" + std::to_string(room.window.height()));
                OpenWindow open(kind, language, ScreenOf(room.screen));
                device::DebugWindowFrame* w = open.window;
                w->resize(room.window);
                QApplication::processEvents();
                auto* outer = w->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
                ASSERT_NE(outer, nullptr);
                QTabWidget* tabs = w->Tabs();
                for (int page = 0; page < tabs->count(); ++page) {
                    tabs->setCurrentIndex(page);
                    QApplication::processEvents();
                    SCOPED_TRACE("page " + tabs->tabText(page).toStdString());
                    const QSize least = outer->widget()->minimumSizeHint();
                    const QSize view = outer->viewport()->size();
                    EXPECT_LE(least.width(), view.width());
                    EXPECT_LE(least.height(), view.height());
                    EXPECT_EQ(outer->horizontalScrollBar()->value(), 0);
                    EXPECT_EQ(outer->verticalScrollBar()->value(), 0);
                    const QRect shown(QPoint(0, 0), view);
                    for (QPushButton* button : w->findChildren<QPushButton*>()) {
                        if (!button->isVisible()) continue;
                        if (QScrollArea* inner = InnerScroll(button, outer)) {
                            // On a page that scrolls: the page may move down to it.
                            EXPECT_LE(inner->widget()->minimumSizeHint().width(), inner->viewport()->width())
                                << button->text().toStdString();
                            continue;
                        }
                        const QRect at(button->mapTo(outer->viewport(), QPoint(0, 0)), button->size());
                        EXPECT_TRUE(shown.contains(at)) << button->text().toStdString() << " at " << at.x() << ","
                                                        << at.y() << " in " << view.width() << "x" << view.height();
                    }
                    // No page scrolls sideways.
                    for (QScrollArea* inner : tabs->currentWidget()->findChildren<QScrollArea*>()) {
                        if (!inner->isVisible() || inner->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                            continue;
                        QApplication::processEvents();
                        EXPECT_LE(inner->widget()->minimumSizeHint().width(), inner->viewport()->width());
                    }
                }
            }
        }
    }
}

}  // namespace
