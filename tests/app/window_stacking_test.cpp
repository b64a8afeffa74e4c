// On a real X screen under a window manager, with the main window run as the
// program runs it: every debug window is a window of its own on the desktop.
// The main window comes in front of the debug windows when it is clicked, a
// debug window comes in front of the main window when it is activated, and
// minimising a debug window minimises that window and its box alone. Closing
// the main window still closes every debug window and ends the run. The
// stacking order, the map states and the window states are taken from the X
// server itself; clicks, activations, minimising and the close request come
// through xdotool and wmctrl.

#include "tests/app/real_display_main_window.h"
#include "app/varnel_app.h"
#include "app/varnel_dlg.h"
#include "device/frame/debug_window_frame.h"
#include "discovery/connection_info.h"
#include "platform/qt/message_box.h"
#include "platform/qt/window_modality.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_server.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <optional>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::WaitFor;
using test_support::x_server::Framed;
using test_support::x_server::Id;
using test_support::x_server::RunTool;
using test_support::x_server::ToolOutput;
using test_support::x_server::Viewable;

// The window manager's client windows from the bottom to the top.
std::vector<WId> Stacking() {
    const QString text = ToolOutput("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    std::vector<WId> ids;
    auto it = QRegularExpression(R"(0x[0-9a-fA-F]+)").globalMatch(text.section('#', 1));
    while (it.hasNext()) ids.push_back(static_cast<WId>(it.next().captured(0).toULongLong(nullptr, 16)));
    return ids;
}

// Whether `upper` lies above `lower` in the window manager's stacking order.
bool Above(WId upper, WId lower) {
    const std::vector<WId> ids = Stacking();
    const auto u = std::find(ids.begin(), ids.end(), upper);
    const auto l = std::find(ids.begin(), ids.end(), lower);
    return u != ids.end() && l != ids.end() && u > l;
}

bool Minimised(WId window) {
    return ToolOutput("xprop", {"-id", Id(window), "_NET_WM_STATE"}).contains("_NET_WM_STATE_HIDDEN");
}

// The window that `window` is transient for; 0 when none.
WId TransientFor(WId window) {
    const QString text = ToolOutput("xprop", {"-id", Id(window), "WM_TRANSIENT_FOR"});
    const auto match = QRegularExpression(R"(#\s*(0x[0-9a-fA-F]+))").match(text);
    return match.hasMatch() ? static_cast<WId>(match.captured(1).toULongLong(nullptr, 16)) : 0;
}

bool ClickAt(QPoint global) {
    return RunTool("xdotool",
                   {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// Counts the presses that reach the widgets of one window.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PressCounter() override { qApp->removeEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && window_ &&
            static_cast<QWidget*>(watched)->window() == window_)
            ++presses;
        return false;
    }

private:
    QPointer<QWidget> window_;
};

class WindowStacking : public RealDisplayMainWindow {
protected:
    void SetUp() override {
        RealDisplayMainWindow::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        struct Device {
            fakes::FakeModel model;
            int table_type;
            const char* ip;
        };
        for (const Device& d : {Device{fakes::FakeModel::MotorDriver, 4, "127.0.0.1"},
                                Device{fakes::FakeModel::Encoder, 3, "127.0.0.2"}}) {
            devices_.push_back(std::make_unique<fakes::FakeModbusDevice>(
                fakes::WithParamTable(fakes::ModelRegisterMap(d.model), d.table_type)));
            ASSERT_TRUE(devices_.back()->Start(d.ip, 50002)) << devices_.back()->ErrorText();
        }
        MakeMainWindow("en");
    }

    void TearDown() override {
        CloseMainWindow();
        devices_.clear();
        RealDisplayMainWindow::TearDown();
    }

    // Runs `steps` while the main window runs as the program runs it; a step
    // that failed leaves the main window open, and the run ends there.
    void RunMainWindowWith(const std::function<void()>& steps) {
        QTimer::singleShot(0, dlg_.get(), [&] {
            steps();
            if (dlg_->isVisible()) dlg_->OnCancel();
        });
        CVarnelApp::RunMainWindow(*dlg_);
    }

    QPointer<device::DebugWindowFrame> Open(const char* device_type, const char* ip, const char* mac) {
        ConnectionInfo info;
        info.device_ip = ip;
        info.mac = mac;
        info.device_type = device_type;
        info.firmware_version = "1.0.3";
        info.language_index = dlg_->LanguageIndex();
        return qobject_cast<device::DebugWindowFrame*>(dlg_->CreateDebugWindow(info));
    }

    // The two debug windows side by side below the main window's top row,
    // so that the row can still be clicked.
    void LayOut(QWidget* a, QWidget* b) {
        const QRect area = dlg_->screen()->availableGeometry();
        const QWidget* row = dlg_->search_button_;
        const int top = row->mapToGlobal(QPoint(0, row->height())).y() + 60;
        const QSize size(area.width() / 2 - 40, std::min(300, area.bottom() - top - 40));
        const QRect place_a(QPoint(area.left() + 10, top), size);
        const QRect place_b(QPoint(area.left() + size.width() + 40, top), size);
        // Asked again while a window is not there yet: the window's own
        // fitting may still be at work when the window manager framed it late.
        const bool placed = WaitFor([&] {
            if (a->geometry() != place_a) a->setGeometry(place_a);
            if (b->geometry() != place_b) b->setGeometry(place_b);
            return a->size() == size && b->size() == size;
        });
        EXPECT_TRUE(placed) << "sizes " << a->width() << "x" << a->height() << ", " << b->width() << "x" << b->height()
                            << " for " << size.width() << "x" << size.height();
    }

    std::vector<std::unique_ptr<fakes::FakeModbusDevice>> devices_;
};

TEST_F(WindowStacking, EachDebugWindowStacksAndMinimisesOnItsOwnAndGoesWithTheMainWindow) {
    QPointer<device::DebugWindowFrame> a, b;
    bool steps_done = false;
    const auto steps = [&] {
        ASSERT_TRUE(WaitFor([&] { return Framed(dlg_.get()); })) << "main window not framed";
        a = Open("VOR_K42_MBTCP", "127.0.0.1", "00:11:22:33:44:01");
        b = Open("PELIK_RUNAR", "127.0.0.2", "00:11:22:33:44:02");
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(WaitFor([&] { return Framed(a) && Framed(b); })) << "debug windows not framed";
        ASSERT_NO_FATAL_FAILURE(LayOut(a, b));
        const WId main_id = dlg_->winId(), a_id = a->winId(), b_id = b->winId();

        // A click on the main window brings it in front of both.
        const QLabel* label = dlg_->language_label_;
        ASSERT_TRUE(ClickAt(label->mapToGlobal(label->rect().center())));
        EXPECT_TRUE(WaitFor([&] { return Above(main_id, a_id) && Above(main_id, b_id); }))
            << "the main window stays below a debug window after a click on it";

        // Each debug window comes in front of the main window when activated.
        for (WId id : {a_id, b_id}) {
            ASSERT_TRUE(RunTool("xdotool", {"windowactivate", "--sync", Id(id)}));
            EXPECT_TRUE(WaitFor([&] { return Above(id, main_id); }))
                << "a debug window stays below the main window when activated";
        }

        // A debug window takes a click while the main window runs (on its
        // status line, which does nothing with it).
        PressCounter b_presses(b);
        const QLabel* status = b->StatusStatic();
        ASSERT_TRUE(ClickAt(status->mapToGlobal(status->rect().center())));
        EXPECT_TRUE(WaitFor([&] { return b_presses.presses > 0; })) << "the debug window took no click";

        // A box of A is transient for A alone and goes with A.
        QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, "Box", "A's box", QMessageBox::Ok, a);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        ASSERT_TRUE(WaitFor([&] { return Framed(box); }));
        const WId box_id = box->winId();
        EXPECT_EQ(TransientFor(box_id), a_id);
        EXPECT_EQ(TransientFor(a_id), WId(0));

        // Minimising A hides A and its box, nothing else.
        ASSERT_TRUE(RunTool("xdotool", {"windowminimize", "--sync", Id(a_id)}));
        EXPECT_TRUE(WaitFor([&] { return Minimised(a_id) && !Viewable(a_id) && !Viewable(box_id); }));
        for (WId id : {main_id, b_id}) {
            EXPECT_TRUE(Viewable(id) && !Minimised(id)) << "minimising one debug window minimised another window";
        }
        if (box) box->close();

        // The desktop's close request to the main window closes every debug
        // window, the minimised one too, and ends the run.
        ASSERT_TRUE(RunTool("wmctrl", {"-i", "-c", Id(main_id)}));
        EXPECT_TRUE(WaitFor([&] { return !dlg_->isVisible(); }));
        for (const QPointer<device::DebugWindowFrame>& w : {a, b}) {
            EXPECT_TRUE(!w || (w->Closed() && !w->isVisible()));
        }
        steps_done = true;
    };
    RunMainWindowWith(steps);
    EXPECT_TRUE(steps_done);
    EXPECT_FALSE(dlg_->ThreadsRunning());
    dlg_.reset();
    EXPECT_TRUE(a.isNull() && b.isNull());
}

// A debug window's own dialog does not hold the main window's close request:
// the main window, the debug window and its dialog close, the dialog ending
// as Cancel.
TEST_F(WindowStacking, TheMainWindowsCloseRequestClosesADebugWindowWithItsDialogOpen) {
    QPointer<device::DebugWindowFrame> a;
    bool steps_done = false;
    std::optional<int> result;
    const auto steps = [&] {
        ASSERT_TRUE(WaitFor([&] { return Framed(dlg_.get()); })) << "main window not framed";
        a = Open("VOR_K42_MBTCP", "127.0.0.1", "00:11:22:33:44:01");
        ASSERT_TRUE(a);
        ASSERT_TRUE(WaitFor([&] { return Framed(a); })) << "debug window not framed";
        QPointer<QDialog> dialog = new QDialog;
        dialog->resize(200, 100);
        platform::OpenOwnedDialog(dialog, a, [&](int r) { result = r; });
        ASSERT_TRUE(WaitFor([&] { return dialog && Framed(dialog); })) << "dialog not framed";
        ASSERT_TRUE(RunTool("wmctrl", {"-i", "-c", Id(dlg_->winId())}));
        EXPECT_TRUE(WaitFor([&] { return !dlg_->isVisible(); }));
        EXPECT_TRUE(!a || a->Closed());
        EXPECT_TRUE(!dialog || !dialog->isVisible());
        EXPECT_EQ(result, std::optional<int>(QDialog::Rejected));
        steps_done = true;
    };
    RunMainWindowWith(steps);
    EXPECT_TRUE(steps_done);
}

}  // namespace
