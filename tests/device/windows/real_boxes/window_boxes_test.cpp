// Debug windows' boxes on a real X screen under a window manager, with real
// boxes and real pauses: the windows are opened by the main window against
// fake devices across a veth pair, and a person's clicks, keys and close
// requests come through xdotool and wmctrl.
//
// - After the link is lost, the motor-driver and encoder windows ask whether
//   to reconnect once the five attempts have failed, whatever broke it.
// - A box belongs to its window: while one window's box is open the main
//   window and the other debug windows take clicks, keys and close requests,
//   and a box answered in one window lets that window's thread go on while
//   another window's box is still open.
//
// Every step runs from a timer, so that the script goes on while a box runs
// an event loop of its own; at the end the script answers every box left.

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

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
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

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

constexpr const char* kQuestion = "Connection failed! Would you like to reconnect?";
constexpr const char* kStopped = "The user canceled reconnection. Please close this window.";

bool RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A person's click at a point of the screen.
bool ClickAt(QPoint global) {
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
            if (!known.contains(box) && box->text() == kQuestion) return box;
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
        frame_test::WaitUntil([&] { return dlg_->frameGeometry() != dlg_->geometry(); }, 5s);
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

TEST_F(WindowBoxes, MotorAndEncoderWindowsAskAfterTheFifthFailedAttemptWhateverBrokeTheLink) {
    struct Case {
        const DeviceSetup* setup;
        const char* breaker;
    };
    const std::vector<Case> cases = {
        {&kMotor, "host link down"},     {&kEncoder, "host link down"}, {&kMotor, "route removed"},
        {&kEncoder, "device link down"}, {&kMotor, "host drops SYNs"},  {&kEncoder, "reset"},
    };
    std::map<std::string, network_breakers::Breaker> breakers;
    for (const auto& [name, breaker] : network_breakers::All()) breakers[name] = breaker;
    OpenMainWindow();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup->type) + " / " + c.breaker);
        // Each case on a fresh network with its own device.
        ASSERT_NO_FATAL_FAILURE(FreshNetwork());
        fakes::FakeModbusDevice& device = StartDevice(*c.setup);
        const std::string mac = "00:11:22:33:44:" + std::to_string(10 + n++);
        QPointer<device::DebugWindowFrame> window = OpenWindow(*c.setup, mac.c_str());
        ASSERT_TRUE(window);

        Script script;
        script.Add(
            "polling", [&] { return Polling(window, device); }, 20s);
        script.Add("link broken", [&] {
            breakers.at(c.breaker)(*net_, device);
            return true;
        });
        ExpectQuestionThenStop(script, window);
    }
}

// A link lost during a recording: the recording page's worker and its feed
// go on, and the question still comes once the five attempts have failed.
TEST_F(WindowBoxes, DuringARecordingTheQuestionStillComesAfterTheFifthFailedAttempt) {
    OpenMainWindow();
    int n = 0;
    for (const DeviceSetup* setup : {&kMotor, &kEncoder}) {
        SCOPED_TRACE(setup->type);
        fakes::FakeModbusDevice& device = StartDevice(*setup);
        device.EnableTelegrams();
        const std::string mac = "00:11:22:33:55:" + std::to_string(10 + n++);
        QPointer<device::DebugWindowFrame> window = OpenWindow(*setup, mac.c_str());
        ASSERT_TRUE(window);
        auto* page = dynamic_cast<TAB_SUB_DIALOG_CHART_STATIC*>(window->RecordingPage());
        ASSERT_NE(page, nullptr);

        Script script;
        script.Add(
            "polling", [&] { return Polling(window, device) && page->Ready() && page->RecordButton(0)->isEnabled(); },
            20s);
        script.Add("recording", [&] {
            page->RecordButton(0)->click();
            return true;
        });
        script.Add(
            "recording runs", [&] { return page->ChannelStatus(0) == TAB_SUB_DIALOG_CHART_STATIC::kRecordingChannel; },
            10s);
        script.Add("host link down", [&] {
            network_breakers::Ip(net_->Host(), {"link", "set", "rig0", "down"});
            return true;
        });
        ExpectQuestionThenStop(script, window);
        // The next window gets a link that works.
        ASSERT_NO_FATAL_FAILURE(FreshNetwork());
    }
}

// Two devices, each with its window; one device goes away.
class TwoWindows : public WindowBoxes {
protected:
    void SetUp() override {
        WindowBoxes::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        discovery_ = std::make_unique<fake_discovery::FakeDiscoveryResponder>(net_->Devices(), net_->DeviceAddress());
        std::string error;
        ASSERT_TRUE(discovery_->Start(&error)) << error;
        motor_ = &StartDevice(kMotor);
        encoder_ = &StartDevice(kEncoder);
        OpenMainWindow();
        a_ = OpenWindow(kMotor, "00:11:22:33:44:01");
        b_ = OpenWindow(kEncoder, "00:11:22:33:44:02");
        ASSERT_TRUE(a_ && b_);
        ASSERT_TRUE(frame_test::WaitUntil([&] { return Polling(a_, *motor_) && Polling(b_, *encoder_); }, 30s));
        LayOut();
    }

    // The debug windows side by side below the main window's Search button,
    // so that each of them, and the button, can be clicked.
    void LayOut() {
        const QRect area = dlg_->screen()->availableGeometry();
        const QRect search(dlg_->search_button_->mapToGlobal(QPoint(0, 0)), dlg_->search_button_->size());
        const int w = area.width() / 2 - 40;
        const int h = 300;
        // Below the button when there is room, else above it.
        const int top = search.bottom() + 60 + h + 40 <= area.bottom() ? search.bottom() + 60 : area.top() + 40;
        a_->setGeometry(area.left() + 10, top, w, h);
        b_->setGeometry(area.left() + w + 40, top, w, h);
        ASSERT_TRUE(frame_test::WaitUntil(
            [&] { return a_->geometry().size() == QSize(w, h) && b_->geometry().size() == QSize(w, h); }, 5s));
        const QRect frame_a = a_->frameGeometry(), frame_b = b_->frameGeometry();
        ASSERT_FALSE(frame_a.intersects(search.adjusted(-5, -5, 5, 5)) ||
                     frame_b.intersects(search.adjusted(-5, -5, 5, 5)))
            << "no room for the windows beside the Search button";
        frame_test::Spin(300ms);
    }

    // The first box with the question that is new since `known`.
    std::function<bool()> QuestionUp(Script& script, QMessageBox*& box, const std::set<QMessageBox*>& known = {}) {
        return [&script, &box, known] {
            box = script.Boxes().NewQuestion(known);
            return box != nullptr;
        };
    }

    static void DeviceGone(fakes::FakeModbusDevice& device) {
        device.RefuseConnections();
        device.DropConnections();
    }

    // A point inside `w` that no box covers: its bottom-left corner area.
    static QPoint FreePoint(const QWidget* w) { return w->mapToGlobal(QPoint(20, w->height() - 20)); }

    fakes::FakeModbusDevice* motor_ = nullptr;
    fakes::FakeModbusDevice* encoder_ = nullptr;
    QPointer<device::DebugWindowFrame> a_;
    QPointer<device::DebugWindowFrame> b_;
};

TEST_F(TwoWindows, WhileOneWindowAsksTheMainWindowAndTheOtherWindowTakeInputAndCloseRequests) {
    InputCounter b_input(b_);
    Script script;
    QMessageBox* question = nullptr;
    std::size_t searches = 0;
    int presses = 0, keys = 0;
    script.Add("device A gone", [&] {
        DeviceGone(*motor_);
        return true;
    });
    script.Add("A asks", QuestionUp(script, question), 15s);
    // A click on the main window's Search button sends a search.
    script.Add("Search clicked", [&] {
        searches = SearchCount();
        return ClickAt(dlg_->search_button_->mapToGlobal(dlg_->search_button_->rect().center()));
    });
    script.Check(
        "search sent", [&] { return SearchCount() > searches; }, 5s);
    script.Add(
        "search over", [&] { return dlg_->search_button_->isEnabled(); }, 10s);
    // A click and a key reach the other debug window, once it is in front
    // again: the click on the main window brought the main window in front.
    script.Add("B activated", [&] {
        return RunTool("xdotool", {"windowactivate", "--sync", QString::number(b_->winId())});
    });
    script.Add("B clicked", [&] {
        presses = b_input.presses;
        keys = b_input.keys;
        return ClickAt(FreePoint(b_));
    });
    script.Check(
        "B got the click", [&] { return b_input.presses > presses; }, 3s);
    script.Check(
        "B got a key",
        [&] {
            RunTool("xdotool", {"key", "--clearmodifiers", "Right"});
            return b_input.keys > keys;
        },
        3s);
    // The desktop's close request closes the other window at once.
    std::chrono::steady_clock::time_point asked;
    script.Add("B asked to close", [&] {
        asked = std::chrono::steady_clock::now();
        return RunTool("wmctrl", {"-i", "-c", QString::number(b_->winId())});
    });
    script.Check(
        "B closed in a second", [&] { return !b_ || b_->Closed(); }, 1s);
    script.Check("A still asks", [&] { return question->isVisible() && a_->State() == LinkState::AskUser; });
    EXPECT_EQ(script.Run(), "");
}

TEST_F(TwoWindows, AnAnswerInOneWindowGoesOnWhileTheOtherWindowsBoxIsOpen) {
    Script script;
    QMessageBox* question_a = nullptr;
    QMessageBox* question_b = nullptr;
    script.Add("device A gone", [&] {
        DeviceGone(*motor_);
        return true;
    });
    script.Add("A asks", QuestionUp(script, question_a), 15s);
    script.Add("device B gone", [&] {
        DeviceGone(*encoder_);
        return true;
    });
    script.Add(
        "B asks",
        [&] {
            question_b = script.Boxes().NewQuestion({question_a});
            return question_b != nullptr;
        },
        15s);
    // A's No ends A's reconnecting while B's question stays open.
    script.Add("A answered No", [&] {
        question_a->button(QMessageBox::No)->click();
        return true;
    });
    script.Check(
        "A stopped", [&] { return a_->StatusStatic()->text() == kStopped; }, 5s);
    script.Check("B still asks", [&] { return question_b->isVisible() && b_->State() == LinkState::AskUser; });
    // Closing B with its box open closes the box too, at once.
    std::chrono::steady_clock::time_point closing;
    script.Add("B closed with its box open", [&] {
        closing = std::chrono::steady_clock::now();
        b_->OnCancel();
        return std::chrono::steady_clock::now() - closing < 1s;
    });
    script.Check(
        "B's box gone", [&] { return script.Boxes().Visible().empty(); }, 1s);
    EXPECT_EQ(script.Run(), "");
    // The main window's closing closes A at once.
    const auto t0 = std::chrono::steady_clock::now();
    dlg_->OnCancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_TRUE(!a_ || a_->Closed());
}

}  // namespace
