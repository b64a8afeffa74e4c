#pragma once

// What the tests of the debug windows on a real X screen share: a person's
// clicks and keys through xdotool, a script of steps run from a timer, and
// a fixture with the main window and fake devices across a veth pair.

#include "app/varnel_app.h"
#include "app/varnel_dlg.h"
#include "chart/waveform/tab_sub_dialog_chart_static.h"
#include "device/frame/debug_window_frame.h"
#include "tests/app/network_test_environment.h"
#include "tests/device/frame/frame_fixture.h"
#include "tests/device/link/network_breakers.h"
#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace real_desktop {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// The reconnect question's last line; its first names the window's device.
constexpr const char* kQuestion = "Connection failed! Would you like to reconnect?";
constexpr const char* kStopped = "The user canceled reconnection. Please close this window.";

using test_support::x_server::RunTool;

// A person's click at a point of the screen.
inline bool ClickAt(QPoint global) {
    return RunTool("xdotool",
                   {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// Visible boxes, oldest first (in the order the script first saw them).
class BoxWatch {
public:
    std::vector<QMessageBox*> Visible() {
        std::vector<QMessageBox*> out;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && std::find(seen_.begin(), seen_.end(), box) == seen_.end())
                seen_.push_back(box);
        }
        for (const QPointer<QMessageBox>& box : seen_)
            if (box && box->isVisible()) out.push_back(box.data());
        return out;
    }
    // The first visible box with `text` that was not visible before `after`.
    QMessageBox* NewQuestion(const std::set<QMessageBox*>& known) {
        for (QMessageBox* box : Visible())
            if (!known.contains(box) && box->text().endsWith(QLatin1Char('\n') + QString::fromUtf8(kQuestion)))
                return box;
        return nullptr;
    }

private:
    std::vector<QPointer<QMessageBox>> seen_;
};

// Steps run one after the other from a timer. A check that does not hold
// within its limit is reported and the script goes on; a step that the rest
// needs ends the script when it does not. Afterwards the script answers
// every visible box (No, or its only button) until none is left.
class Script {
public:
    struct Step {
        std::string name;
        std::function<bool()> done;
        milliseconds limit;
        bool needed;
    };
    void Add(std::string name, std::function<bool()> done, milliseconds limit = 5s) {
        steps_.push_back({std::move(name), std::move(done), limit, true});
    }
    void Check(std::string name, std::function<bool()> done, milliseconds limit = 5s) {
        steps_.push_back({std::move(name), std::move(done), limit, false});
    }
    // Runs the steps; returns the failures ("" when all ended in time).
    std::string Run() {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
        step_start_ = std::chrono::steady_clock::now();
        timer.start(20);
        frame_test::WaitUntil([this] { return finished_ && boxes_.Visible().empty(); }, 300s);
        return failure_;
    }
    BoxWatch& Boxes() { return boxes_; }

private:
    void Tick() {
        if (finished_) {
            for (QMessageBox* box : boxes_.Visible()) {
                QAbstractButton* no = box->button(QMessageBox::No);
                QAbstractButton* only = box->buttons().empty() ? nullptr : box->buttons().front();
                if (no) {
                    no->click();
                } else if (only) {
                    only->click();
                }
            }
            return;
        }
        if (next_ >= steps_.size()) {
            finished_ = true;
            return;
        }
        Step& step = steps_[next_];
        if (step.done()) {
            ++next_;
            step_start_ = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - step_start_ > step.limit) {
            failure_ += step.name + ": not within " + std::to_string(step.limit.count()) + " ms; ";
            finished_ = step.needed;
            ++next_;
            step_start_ = std::chrono::steady_clock::now();
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::chrono::steady_clock::time_point step_start_;
    bool finished_ = false;
    std::string failure_;
    BoxWatch boxes_;
};

// Counts the presses and keys that reach the widgets of one window.
class InputCounter : public QObject {
public:
    explicit InputCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~InputCounter() override { qApp->removeEventFilter(this); }
    int presses = 0;
    int keys = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->isWidgetType() && window_ && static_cast<QWidget*>(watched)->window() == window_) {
            if (event->type() == QEvent::MouseButtonPress) ++presses;
            if (event->type() == QEvent::KeyPress) ++keys;
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

struct DeviceSetup {
    const char* type;  // the discovery device type: picks the window class
    const char* ip;
    fakes::FakeModel model;
    int table_type;
};

constexpr DeviceSetup kMotor{"VOR_K", "192.0.2.2", fakes::FakeModel::MotorDriver, 4};
constexpr DeviceSetup kEncoder{"PELIK_RUNAR", "192.0.2.3", fakes::FakeModel::Encoder, 3};

class WindowBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::App();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        RIGSET_NETNS_REQUIRE(net_, error);
        ASSERT_TRUE(net_->AddDeviceAddress("192.0.2.3/24", &error)) << error;
        in_host_.emplace(net_->Host());
        ASSERT_TRUE(in_host_->Entered());
    }

    void TearDown() override {
        if (dlg_) dlg_->OnCancel();
        dlg_.reset();
        discovery_.reset();
        devices_.clear();
        in_host_.reset();
    }

    fakes::FakeModbusDevice& StartDevice(const DeviceSetup& setup) {
        auto device = std::make_unique<fakes::FakeModbusDevice>(
            fakes::WithParamTable(fakes::ModelRegisterMap(setup.model), setup.table_type));
        platform::NetNamespace::Scope in_devices(net_->Devices());
        EXPECT_TRUE(in_devices.Entered());
        EXPECT_TRUE(device->Start(setup.ip, 50002)) << device->ErrorText();
        devices_.push_back(std::move(device));
        return *devices_.back();
    }

    // The main window as the program shows it.
    void OpenMainWindow() {
        env_ = test_support::NetworkTestEnvironment(dir_.path());
        env_.arp_probe = [](const platform::ArpProbeRequest&, platform::StopToken) {
            platform::ArpProbeResult result;
            result.code = platform::kArpNoAnswer;
            return result;
        };
        env_.neighbours = [](std::vector<platform::Ipv4Neighbour>& rows) {
            rows.clear();
            return 0;
        };
        dlg_ = std::make_unique<CVarnelDlg>(env_);
        CVarnelApp::ShowMainWindow(*dlg_);
        ASSERT_TRUE(frame_test::WaitUntil([&] { return dlg_->adapter_combo_->count() > 0; }, 20s));
        ASSERT_TRUE(
            frame_test::WaitUntil([&] { return dlg_->windowHandle() && dlg_->windowHandle()->isExposed(); }, 20s));
        // Placed by the window manager: its frame is known.
        frame_test::WaitUntil([&] { return test_support::x_server::Framed(dlg_.get()); }, 5s);
    }

    // Opens the device's window the way the main window's opening ends.
    QPointer<device::DebugWindowFrame> OpenWindow(const DeviceSetup& setup, const char* mac) {
        ConnectionInfo info;
        info.device_ip = setup.ip;
        info.mac = mac;
        info.device_type = setup.type;
        info.firmware_version = "1.0.3";
        info.language_index = Language::English;
        return qobject_cast<device::DebugWindowFrame*>(dlg_->CreateDebugWindow(info));
    }

    // A new network with no device on it, entered by this thread.
    void FreshNetwork() {
        in_host_.reset();
        devices_.clear();
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        ASSERT_TRUE(net_) << error;
        ASSERT_TRUE(net_->AddDeviceAddress("192.0.2.3/24", &error)) << error;
        in_host_.emplace(net_->Host());
    }

    // Ends a script whose steps break the window's link: the question is up
    // within 15 s (five attempts one second apart, each within the response
    // time-out) with the fifth attempt on the status line, No stops the
    // link, and the window then closes at once.
    static void ExpectQuestionThenStop(Script& script, QPointer<device::DebugWindowFrame>& window) {
        QMessageBox* question = nullptr;
        QString status_at_question;
        script.Add(
            "question up",
            [&] {
                question = script.Boxes().NewQuestion({});
                if (question) status_at_question = window->StatusStatic()->text();
                return question != nullptr;
            },
            15s);
        script.Add("answered No", [&] {
            question->button(QMessageBox::No)->click();
            return true;
        });
        script.Check(
            "stopped", [&] { return window->StatusStatic()->text() == kStopped; }, 5s);
        EXPECT_EQ(script.Run(), "");
        EXPECT_EQ(status_at_question.toStdString(), "Connection failed. Retrying (5 attempts)");
        ASSERT_TRUE(window);
        window->close();
        EXPECT_TRUE(frame_test::WaitUntil([&] { return !window || window->Closed(); }, 1s));
    }

    static bool Polling(const device::DebugWindowFrame* w, const fakes::FakeModbusDevice& device) {
        return w && w->State() == LinkState::Poll && device.RequestCount() > 60;
    }

    // Requests that reached the fake discovery devices.
    std::size_t SearchCount() const { return discovery_->Requests().size(); }

    test_support::TempDir dir_;
    std::unique_ptr<netns_fixture::VethPair> net_;
    std::unique_ptr<fake_discovery::FakeDiscoveryResponder> discovery_;
    std::vector<std::unique_ptr<fakes::FakeModbusDevice>> devices_;
    std::optional<platform::NetNamespace::Scope> in_host_;
    MainWindowEnvironment env_;
    std::unique_ptr<CVarnelDlg> dlg_;
};

}  // namespace real_desktop
