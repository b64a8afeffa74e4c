// On a real X screen under a window manager (the program runs once per
// screen size): the main window and every debug window it opens lie with
// their frames inside the screen's available area, and what the user needs
// of them can be reached there: the main window's "Config Devices" button,
// every debug window's administrator dot, the mixed I/O window's scroll bar
// and its set buttons; beside a panel on 1366x768 and 1280x720, every
// button of every debug window and its pages without scrolling the window.
// The frames are taken from the X server itself.

#include "tests/app/real_display_windows.h"
#include "tests/app/window_buttons.h"
#include "app/varnel_app.h"
#include "app/varnel_dlg.h"
#include "device/frame/debug_window_frame.h"
#include "device/windows/mixed/mixed_io_values.h"
#include "discovery/connection_info.h"
#include "platform/qt/message_box.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_server.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_support::WaitFor;
namespace x_server = test_support::x_server;

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// What xwininfo says about `window`; empty when it fails.
QString XWinInfo(const QStringList& arguments) { return x_server::ToolOutput(QStringLiteral("xwininfo"), arguments); }

std::optional<qulonglong> WindowIdAfter(const QString& info, const QString& label) {
    const QRegularExpression pattern(label + QStringLiteral(R"(:\s*(0x[0-9a-fA-F]+))"));
    const auto match = pattern.match(info);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qulonglong id = match.captured(1).toULongLong(&ok, 16);
    return ok ? std::optional(id) : std::nullopt;
}

// The window on the screen that holds `window`: the window manager's frame
// around it (the child of the root window among its ancestors), with its
// place and size as the X server has them.
std::optional<QRect> FrameOnServer(WId window) {
    qulonglong current = window;
    for (int depth = 0; depth < 16; ++depth) {
        const QString tree = XWinInfo({QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(current)});
        const auto root = WindowIdAfter(tree, QStringLiteral("Root window id"));
        const auto parent = WindowIdAfter(tree, QStringLiteral("Parent window id"));
        if (!root || !parent) return std::nullopt;
        if (*parent == *root) break;
        current = *parent;
    }
    const QString info = XWinInfo({QStringLiteral("-id"), QString::number(current)});
    auto number = [&](const char* label) -> std::optional<int> {
        const QRegularExpression pattern(QString::fromLatin1(label) + QStringLiteral(R"(:\s*(-?\d+))"));
        const auto match = pattern.match(info);
        if (!match.hasMatch()) return std::nullopt;
        return match.captured(1).toInt();
    };
    const auto x = number("Absolute upper-left X");
    const auto y = number("Absolute upper-left Y");
    const auto w = number("Width");
    const auto h = number("Height");
    if (!x || !y || !w || !h) return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QRect GlobalRect(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

// Whether the window manager has framed `window` and the frame, as the X
// server has it and as the window sees it, lies inside the available area;
// `whole_height`: and is as high as the area.
bool FramedInside(const QWidget* window, bool whole_height, std::string& seen) {
    if (!x_server::FrameExtents(window->winId())) {
        seen = "no frame yet";
        return false;
    }
    const std::optional<QRect> frame = FrameOnServer(window->winId());
    if (!frame) {
        seen = "xwininfo failed";
        return false;
    }
    seen = "frame " + Text(*frame) + " (the window's own view " + Text(x_server::FrameAsTheWindowSeesIt(window)) +
           ") in area " + Text(Area());
    return Area().contains(*frame) && x_server::FrameAsTheWindowSeesIt(window) == *frame &&
           (!whole_height || frame->height() == Area().height());
}

// Shows `widget` through the window's scroll area where it has one, and
// whether it then lies inside the available area and, in a window that
// scrolls, inside the scroll area's view.
bool Reachable(QWidget* window, QWidget* widget, std::string& seen) {
    auto* scroll = window->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    if (scroll) scroll->ensureWidgetVisible(widget, 0, 0);
    const bool done = WaitFor([&] {
        const QRect rect = GlobalRect(widget);
        const bool in_view = !scroll || GlobalRect(scroll->viewport()).contains(rect);
        return widget->isVisible() && in_view && Area().contains(rect);
    });
    seen = Text(GlobalRect(widget)) + (scroll ? " view " + Text(GlobalRect(scroll->viewport())) : "");
    return done;
}

class WindowFitTest : public RealDisplayWindows {};

TEST_F(WindowFitTest, TheMainWindowLiesInsideTheAreaWithItsButtonsAndItsListScrolls) {
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        OpenMainWindow(language);
        std::string seen;
        EXPECT_TRUE(WaitFor([&] { return FramedInside(dlg_.get(), false, seen); })) << seen;
        const QRect main_frame = x_server::FrameAsTheWindowSeesIt(dlg_.get());
        EXPECT_TRUE(Area().contains(main_frame)) << Text(main_frame) << " on the server " << seen;
        for (QPushButton* button :
             {dlg_->debug_button_, dlg_->search_button_, dlg_->apply_button_, dlg_->reset_button_}) {
            EXPECT_TRUE(Area().contains(GlobalRect(button)))
                << button->text().toStdString() << " at " << Text(GlobalRect(button));
            // Not squeezed below what it needs to show its text.
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
        }
        // The device list shows every column, scrolling where the window is
        // narrower than they are.
        QTableWidget* list = dlg_->device_list_;
        QHeaderView* header = list->horizontalHeader();
        const int last = header->count() - 1;
        const auto last_column_shows = [&] {
            list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
            return header->sectionViewportPosition(last) + header->sectionSize(last) <= list->viewport()->width();
        };
        EXPECT_TRUE(WaitFor(last_column_shows)) << header->length() << " wide in " << list->viewport()->width()
                                                << ", last column at " << header->sectionViewportPosition(last);
        EXPECT_TRUE(Area().contains(GlobalRect(list))) << Text(GlobalRect(list));
        dlg_->OnCancel();
        dlg_.reset();
    }
}

TEST_F(WindowFitTest, EveryDebugWindowLiesInsideTheAreaAndItsControlsCanBeReached) {
    for (const char* language : {"zh", "en"}) {
        OpenMainWindow(language);
        std::string seen;
        ASSERT_TRUE(WaitFor([&] { return FramedInside(dlg_.get(), false, seen); })) << seen;
        ASSERT_NO_FATAL_FAILURE(OnEveryDebugWindow([&](const DebugWindowKind& kind, device::DebugWindowFrame* window) {
            SCOPED_TRACE(language);
            // As high as the area, frame included, and inside it.
            ASSERT_TRUE(WaitFor([&] { return FramedInside(window, true, seen); })) << seen;
            const QRect frame = x_server::FrameAsTheWindowSeesIt(window);
            EXPECT_TRUE(Area().contains(frame)) << Text(frame);
            EXPECT_EQ(frame.topLeft(), Area().topLeft());

            QWidget* dot = window->findChild<QWidget*>(QString::number(device::DebugWindowFrame::kAdminStaticId));
            ASSERT_NE(dot, nullptr);
            EXPECT_TRUE(Reachable(window, dot, seen)) << "administrator dot " << seen;
            if (std::string(kind.device_type) == "TALOS_MIV_ONE") {
                auto* scroll = window->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
                ASSERT_NE(scroll, nullptr);
                QScrollBar* bar = scroll->horizontalScrollBar();
                // Wherever the window is narrower than its content.
                if (scroll->widget()->minimumSizeHint().width() > scroll->viewport()->width()) {
                    EXPECT_TRUE(bar->isVisible());
                }
                if (bar->isVisible()) {
                    EXPECT_TRUE(Area().contains(GlobalRect(bar))) << "scroll bar " << Text(GlobalRect(bar));
                }
                for (int id : device::mixed_io::kSetButtonIds) {
                    auto* button = window->findChild<QPushButton*>(QString::number(id));
                    ASSERT_NE(button, nullptr) << id;
                    EXPECT_TRUE(Reachable(window, button, seen)) << "set button " << id << " " << seen;
                }
            }
        }));
        dlg_->OnCancel();
        dlg_.reset();
    }
}

// A panel along the top of the screen, as a desktop has one: a dock window
// that reserves its height, so that the window manager takes it off the
// area it gives to windows.
class Panel {
public:
    explicit Panel(int height) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        widget_.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
        widget_.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        widget_.setGeometry(screen.x(), screen.y(), screen.width(), height);
        // The reservation is set before the window manager sees the window.
        const QString id = x_server::Id(widget_.winId());
        const QString strut = QStringLiteral("0,0,%1,0").arg(height);
        const QString partial =
            QStringLiteral("0,0,%1,0,0,0,0,0,%2,%3,0,0").arg(height).arg(screen.x()).arg(screen.right());
        set_ = x_server::RunTool(
                   QStringLiteral("xprop"),
                   {QStringLiteral("-id"), id, QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT"),
                    QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT"), strut}) &&
               x_server::RunTool(
                   QStringLiteral("xprop"),
                   {QStringLiteral("-id"), id, QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                    QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT_PARTIAL"), partial});
        widget_.show();
    }
    bool Set() const { return set_; }

private:
    QWidget widget_;
    bool set_ = false;
};

// Beside a panel, on 1366x768 and 1280x720, every debug window shows its
// own buttons and those of each of its pages without being scrolled.
TEST_F(WindowFitTest, EveryDebugWindowShowsItsButtonsWithoutScrollingBesideAPanel) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (screen.width() < 1280) GTEST_SKIP() << "the windows are wider than a screen " << screen.width() << " wide";
    constexpr int kPanel = 48;
    Panel panel(kPanel);
    ASSERT_TRUE(panel.Set());
    ASSERT_TRUE(WaitFor([&] { return Area().top() >= screen.top() + kPanel; })) << "area " << Text(Area());
    for (const char* language : {"zh", "en"}) {
        OpenMainWindow(language);
        std::string seen;
        ASSERT_TRUE(WaitFor([&] { return FramedInside(dlg_.get(), false, seen); })) << seen;
        ASSERT_NO_FATAL_FAILURE(OnEveryDebugWindow([&](const DebugWindowKind&, device::DebugWindowFrame* window) {
            SCOPED_TRACE(language);
            ASSERT_TRUE(WaitFor([&] { return FramedInside(window, true, seen); })) << seen;
            EXPECT_EQ(window_buttons::FirstHiddenButtonOnAnyPage(
                          window, window->Tabs(), Area(),
                          [](const std::function<bool()>& done) { return WaitFor(done, 10000); }),
                      "");
        }));
        dlg_->OnCancel();
        dlg_.reset();
    }
}

}  // namespace
