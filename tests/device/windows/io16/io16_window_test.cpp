// The 16/16 digital I/O window against the fake device: connecting, the
// connection state machine, outputs and the control-source word, closing.

#include "device/windows/io16/talos_gra_one_dialog.h"
#include "platform/qt/message_box.h"
#include "tests/device/frame/frame_fixture.h"
#include "tests/device/windows/io16/io16_fixture.h"
#include "tests/support/visible_window.h"
#include "tests/device/frame/hand_back.h"
#include "tests/device/frame/take_over_clicks.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>
#include <mutex>
#include <gtest/gtest.h>

#include "device/frame/led_images.h"

using fakes::ModbusRequest;
using frame_test::FrameFixture;
using frame_test::HandBack;
using frame_test::Spin;
using frame_test::WaitUntil;
using namespace std::chrono_literals;

namespace {

constexpr const char* kConnectFailed = "连接失败，请检查设备电源或网线！";
constexpr const char* kStopped = "用户取消重连，请关闭当前窗口";

using frame_test::Call;
using frame_test::Calls;

// Coil writes (function 15) in the log, as 16 states each.
std::vector<std::vector<std::uint16_t>> CoilWrites(const std::vector<ModbusRequest>& requests) {
    std::vector<std::vector<std::uint16_t>> out;
    for (const auto& r : requests)
        if (r.function == 15) out.push_back(r.values);
    return out;
}

std::vector<std::uint16_t> DeviceCoils(const fakes::FakeModbusDevice& device) {
    std::vector<std::uint16_t> out;
    for (int k = 0; k < 16; ++k) out.push_back(device.Coil(k) ? 1 : 0);
    return out;
}

class Io16Window : public io16_test::Io16Fixture {
protected:
    bool WaitPolling() {
        return WaitUntil([this] { return W()->State() == LinkState::Poll && device_->RequestCount() > 12; });
    }
};

TEST_F(Io16Window, ConnectsWithProbeAndFullReadThenPollsInOrder) {
    Open();
    ASSERT_TRUE(WaitPolling());
    const auto calls = Calls(device_->Requests());
    ASSERT_GE(calls.size(), 11u);
    const std::vector<Call> expected = {{4, 0, 1},    {3, 50, 50},  {3, 100, 100}, {2, 0, 16},
                                        {1, 0, 16},   {4, 500, 12}, {3, 500, 12},  // full read
                                        {4, 500, 12}, {15, 0, 16},  {1, 0, 16},    {2, 0, 16}};
    EXPECT_EQ(std::vector<Call>(calls.begin(), calls.begin() + 11), expected);

    EXPECT_EQ(W()->windowTitle().toStdString(), "TALOS_GRA_ONE_A调试窗口");
    EXPECT_EQ(W()->StatusStatic()->text().toStdString(), "已连接");
    EXPECT_EQ(W()->Timer1Interval(), 10);
    EXPECT_EQ(W()->Timer2Interval(), 0);
    // The parameter page was filled from the image of the full read.
    EXPECT_EQ(param_->FirstValue(), device_->HoldingRegister(50));
    EXPECT_NE(param_->FirstValue(), 0);
    EXPECT_EQ(log_->Count("param.FillTable"), 1);
    EXPECT_EQ(log_->Count("param.EnableButtons"), 1);
    EXPECT_EQ(log_->Calls().front(), "param.ApplyPageTexts 1");
    EXPECT_EQ(param_->Info(), &W()->Info());

    // Timer 1 brings the inputs, outputs and status values to the screen.
    ASSERT_TRUE(WaitUntil([this] {
        for (int k = 0; k < 16; ++k) {
            const auto want_in = device_->DiscreteInput(k) ? device::Led::Green : device::Led::Grey;
            const auto want_out = device_->Coil(k) ? device::Led::Green : device::Led::Grey;
            if (device::LedOf(W()->InputLed(k)) != want_in || device::LedOf(W()->OutputLed(k)) != want_out ||
                W()->OutputCheck(k)->isChecked() != device_->Coil(k) || !W()->OutputCheck(k)->isEnabled())
                return false;
        }
        return true;
    }));
    EXPECT_EQ(W()->findChild<QLabel*>("1229")->text().toInt(), device_->InputRegister(500));
    EXPECT_EQ(W()->findChild<QLabel*>("1231")->text().toLongLong(),
              static_cast<long long>(device_->InputRegister(501)) << 16 | device_->InputRegister(502));
    EXPECT_EQ(W()->findChild<QLabel*>("1124")->text().toStdString(), Info().mac);
    EXPECT_EQ(W()->findChild<QLabel*>("1126")->text().toStdString(), Info().device_ip);

    // An input that changes on the device turns its LED.
    const bool was = device_->DiscreteInput(5);
    device_->SetDiscreteInput(5, !was);
    EXPECT_TRUE(
        WaitUntil([&] { return device::LedOf(W()->InputLed(5)) == (!was ? device::Led::Green : device::Led::Grey); }));
}

TEST_F(Io16Window, ConnectingSwitchesNoOutput) {
    // The device's outputs differ from anything a fresh window holds.
    Open();
    ASSERT_TRUE(WaitPolling());
    Spin(100ms);
    const auto coils = DeviceCoils(*device_);
    const auto writes = CoilWrites(device_->Requests());
    ASSERT_FALSE(writes.empty());
    for (const auto& w : writes) EXPECT_EQ(w, coils);
}

TEST_F(Io16Window, ReconnectWritesTheDevicesNewStateNotTheOldSession) {
    Open();
    ASSERT_TRUE(WaitPolling());
    Spin(50ms);
    // The device goes away; meanwhile its outputs are changed by others.
    device_->PowerOff();
    ASSERT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Reconnect; }));
    for (int k = 0; k < 16; ++k) device_->SetCoil(k, k % 3 == 0);
    const auto changed = DeviceCoils(*device_);
    device_->ClearRequests();
    ASSERT_TRUE(device_->PowerOn());
    ASSERT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Poll && device_->RequestCount() > 12; }));
    Spin(100ms);
    const auto writes = CoilWrites(device_->Requests());
    ASSERT_FALSE(writes.empty());
    for (const auto& w : writes) EXPECT_EQ(w, changed);
    // The second connection re-reads the parameter table instead of filling it.
    EXPECT_EQ(log_->Count("param.FillTable"), 1);
    EXPECT_EQ(log_->Count("param.ReadCurrentValues"), 1);
    EXPECT_GE(log_->Count("param.DisableButtons"), 1);
    EXPECT_EQ(W()->Timer1Interval(), 10);
}

TEST_F(Io16Window, OutputsFollowTheCheckBoxes) {
    Open();
    ASSERT_TRUE(WaitPolling());
    ASSERT_TRUE(WaitUntil([this] { return W()->OutputCheck(3)->isEnabled(); }));
    const bool was = device_->Coil(3);
    QTest::mouseClick(W()->OutputCheck(3), Qt::LeftButton);
    ASSERT_EQ(W()->OutputCheck(3)->isChecked(), !was);
    EXPECT_TRUE(WaitUntil([&] { return device_->Coil(3) == !was; }));
    EXPECT_TRUE(
        WaitUntil([&] { return device::LedOf(W()->OutputLed(3)) == (!was ? device::Led::Green : device::Led::Grey); }));
    // The other outputs stay.
    for (int k = 0; k < 16; ++k)
        if (k != 3) {
            EXPECT_EQ(W()->OutputCheck(k)->isChecked(), device_->Coil(k)) << k;
        }
}

TEST_F(Io16Window, ControlSourceWordGatesWritesAndCheckBoxesMirrorTheDevice) {
    Open();
    ASSERT_TRUE(WaitPolling());
    device_->SetInputRegister(505, 1);
    ASSERT_TRUE(WaitUntil([this] { return !W()->OutputCheck(0)->isEnabled(); }));
    Spin(30ms);
    device_->ClearRequests();
    // Others switch outputs while the device does not accept our commands.
    const bool was7 = device_->Coil(7);
    device_->SetCoil(7, !was7);
    ASSERT_TRUE(WaitUntil([&] { return W()->OutputCheck(7)->isChecked() == !was7; }));
    Spin(30ms);
    EXPECT_TRUE(CoilWrites(device_->Requests()).empty());
    for (int k = 0; k < 16; ++k) EXPECT_FALSE(W()->OutputCheck(k)->isEnabled());

    // Commands allowed again: the boxes come back with the device's states.
    device_->ClearRequests();
    device_->SetInputRegister(505, 0);
    ASSERT_TRUE(WaitUntil([this] { return W()->OutputCheck(0)->isEnabled(); }));
    Spin(50ms);
    const auto coils = DeviceCoils(*device_);
    EXPECT_EQ(coils[7], !was7 ? 1 : 0);
    for (const auto& w : CoilWrites(device_->Requests())) EXPECT_EQ(w, coils);
}

TEST_F(Io16Window, WhileTheControlWordTogglesOutputsAreWrittenOnlyWhenAllowedAndNeverChanged) {
    Open();
    ASSERT_TRUE(WaitPolling());
    const auto coils = DeviceCoils(*device_);
    // From the device's side: the control word each read of it returned,
    // and each coil write with the word last read before it.
    struct Seen {
        std::mutex m;
        int last_word = -1;
        int writes = 0;
        int writes_not_allowed = 0;
        int words_not_zero = 0;
    };
    auto seen = std::make_shared<Seen>();
    fakes::FakeModbusDevice* device = device_.get();
    device_->SetObserver([seen, device](const ModbusRequest& r) {
        std::lock_guard lock(seen->m);
        if (r.function == 4 && r.address <= 505 && 505 < r.address + r.count) {
            seen->last_word = device->InputRegister(505);
            seen->words_not_zero += seen->last_word != 0;
        }
        // A write before the first read seen here was allowed by a read made
        // before the observer was set, while the word was still 0.
        if (r.function == 15 && seen->last_word >= 0) {
            ++seen->writes;
            seen->writes_not_allowed += seen->last_word != 0;
        }
    });
    device_->ToggleInputRegister(505, 0, 1, 3);
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard lock(seen->m);
            return seen->words_not_zero > 20 && seen->writes > 20;
        },
        60s));
    // Allowed for good. The window may still hold a word of 1 read before
    // this; a coil write seen after it means the window has read the word
    // as 0 since, and nothing sets it again.
    device_->ToggleInputRegister(505, 0, 0, 0);
    int writes_before = 0;
    {
        std::lock_guard lock(seen->m);
        writes_before = seen->writes;
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard lock(seen->m);
            return seen->writes > writes_before + 1;
        },
        30s));
    device_->SetObserver({});
    EXPECT_EQ(seen->writes_not_allowed, 0);
    EXPECT_EQ(DeviceCoils(*device_), coils);
    for (const auto& w : CoilWrites(device_->Requests())) EXPECT_EQ(w, coils);

    // The boxes command the outputs again.
    ASSERT_TRUE(WaitUntil([this] { return W()->OutputCheck(2)->isEnabled(); }, 30s));
    const bool was = device_->Coil(2);
    QTest::mouseClick(W()->OutputCheck(2), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return device_->Coil(2) == !was; }, 30s));
}

// The device switches outputs and hands control back between two requests
// of one poll cycle. Whichever request that follows, the window writes no
// output until it has read them in a cycle that found the word 0, then
// takes the device's states over and commands from those.
TEST_F(Io16Window, OutputsSetByTheDeviceAreKeptWhenItHandsControlBackInOneStep) {
    struct Point {
        const char* after;
        HandBack::After request;
    };
    const std::vector<Point> points = {
        {"the status read", {4, 500}}, {"the coil read", {1, 0}}, {"the input read", {2, 0}}};
    Open();
    ASSERT_TRUE(WaitPolling());
    for (size_t n = 0; n < points.size(); ++n) {
        SCOPED_TRACE(std::string("handed back after ") + points[n].after);
        device_->SetInputRegister(505, 1);
        ASSERT_TRUE(WaitUntil([this] { return !W()->OutputCheck(0)->isEnabled(); }, 30s));
        // Half of the outputs switch, another half each round.
        std::vector<std::uint16_t> next = DeviceCoils(*device_);
        for (size_t k = n % 2; k < next.size(); k += 2) next[k] ^= 1;
        HandBack hand_back(*device_, points[n].request, [next](fakes::FakeModbusDevice& d) {
            for (int k = 0; k < 16; ++k) d.SetCoil(k, next[static_cast<size_t>(k)] != 0);
        });
        ASSERT_TRUE(WaitUntil([&] { return hand_back.WritesAfter(15).size() >= 3; }, 30s));
        EXPECT_EQ(DeviceCoils(*device_), next);
        for (const auto& w : hand_back.WritesAfter(15)) EXPECT_EQ(w.values, next);
        // The check boxes show the device's states and command again.
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (int k = 0; k < 16; ++k) {
                    const QCheckBox* check = W()->OutputCheck(k);
                    if (!check->isEnabled() || check->isChecked() != (next[static_cast<size_t>(k)] != 0)) return false;
                }
                return true;
            },
            30s));
    }
    // The check boxes command the outputs after a hand-back.
    const bool was = device_->Coil(9);
    QTest::mouseClick(W()->OutputCheck(9), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return device_->Coil(9) == !was; }, 30s));
}

// A click on an output at every point of the three cycles around the
// take-over: the one that reads the word not 0 (status, coil and input
// reads, requests 0 to 2), the one that takes the outputs over (3 to 5)
// and the first that writes again (6 to 9).
TEST_F(Io16Window, AClickAroundTheTakeOverIsWrittenOrUndone) {
    Open();
    ASSERT_TRUE(WaitPolling());
    frame_test::ClickAroundTheTakeOver(
        *device_, *W(), [this] { return W()->OutputCheck(5); }, 5, 9);
}

TEST_F(Io16Window, RefusedConnectionAskedNoStopsTheThread) {
    device_->RefuseConnections();
    std::vector<platform::BoxRequest> boxes;
    std::string status_at_box;
    platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
        boxes.push_back(r);
        status_at_box = W()->StatusStatic()->text().toStdString();
        return platform::BoxResult::No;
    });
    Open();
    ASSERT_TRUE(WaitUntil([this] { return !W()->SessionRunning() || W()->State() == LinkState::Stop; }));
    ASSERT_TRUE(WaitUntil([this] { return W()->StatusStatic()->text().toStdString() == kStopped; }));
    ASSERT_EQ(boxes.size(), 1u);
    // The question names its window's device, so that boxes of several
    // windows are told apart.
    EXPECT_EQ(boxes[0].text, Info().device_type + "调试窗口 (" + Info().device_ip + ")\n连接失败！是否重连？");
    EXPECT_EQ(boxes[0].caption, "连接异常");
    EXPECT_EQ(boxes[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(status_at_box, kConnectFailed);
    EXPECT_EQ(log_->Count("param.DisableButtons"), 1);
    EXPECT_EQ(device_->RequestCount(), 0u);
    // The window stays open and closes at once.
    EXPECT_TRUE(W()->isVisible());
    EXPECT_LT(CloseTimed(), 1000ms);
}

TEST_F(Io16Window, RefusedThenYesConnectsFromScratch) {
    device_->RefuseConnections();
    int asked = 0;
    platform::ScopedMessageBoxScript script([&](const platform::BoxRequest&) {
        if (++asked == 1) {
            EXPECT_TRUE(device_->AcceptConnections());
        }
        return platform::BoxResult::Yes;
    });
    Open();
    ASSERT_TRUE(WaitPolling());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(device_->AcceptedConnections(), 1);
    // State 0 again: no reconnect pauses were taken.
    for (const auto& p : pauses_->LongPauses()) EXPECT_NE(p.duration, 1000ms);
}

TEST_F(Io16Window, SilentProbeYesRetriesFiveTimesThenAsksAgain) {
    device_->SetSilent(true);
    int asked = 0;
    std::vector<std::string> status_at_box;
    platform::ScopedMessageBoxScript script([&](const platform::BoxRequest&) {
        status_at_box.push_back(W()->StatusStatic()->text().toStdString());
        return ++asked == 1 ? platform::BoxResult::Yes : platform::BoxResult::No;
    });
    Open();
    ASSERT_TRUE(WaitUntil([this] { return W()->StatusStatic()->text().toStdString() == kStopped; }, 20s));
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(status_at_box.size(), 2u);
    EXPECT_EQ(status_at_box[0], kConnectFailed);
    EXPECT_EQ(status_at_box[1], "连接失败 尝试重连 ..5 次");
    // Yes on the open connection: reconnect attempts, one second apart.
    std::vector<std::pair<long, std::string>> long_pauses;
    for (const auto& p : pauses_->LongPauses()) long_pauses.emplace_back(p.duration.count(), p.status);
    const std::vector<std::pair<long, std::string>> expected = {
        {100, kConnectFailed},
        {1000, "连接失败 尝试重连 ..1 次"},
        {1000, "连接失败 尝试重连 ..2 次"},
        {1000, "连接失败 尝试重连 ..3 次"},
        {1000, "连接失败 尝试重连 ..4 次"},
        {1000, "连接失败 尝试重连 ..5 次"},
        {100, "连接失败 尝试重连 ..5 次"},  // state 4: the link closed before the stop line
    };
    EXPECT_EQ(long_pauses, expected);
    // One probe on the first connection and one per reconnect attempt.
    int probes = 0;
    for (const auto& r : device_->Requests()) probes += r.function == 4 && r.address == 0 && r.count == 1;
    EXPECT_EQ(probes, 6);
    EXPECT_EQ(device_->AcceptedConnections(), 6);
}

TEST_F(Io16Window, DropDuringPollingReconnectsAndPolls) {
    Open();
    ASSERT_TRUE(WaitPolling());
    const int cycles_before = log_->Count("param.EnableButtons");
    device_->DropConnections();
    ASSERT_TRUE(WaitUntil([this] { return device_->AcceptedConnections() == 2 && W()->State() == LinkState::Poll; }));
    EXPECT_EQ(log_->Count("param.DisableButtons"), 1);
    EXPECT_EQ(log_->Count("param.EnableButtons"), cycles_before + 1);
    EXPECT_EQ(W()->StatusStatic()->text().toStdString(), "已连接");
}

TEST_F(Io16Window, FailedReadOfAWrittenBackBlockFailsTheConnection) {
    // Holding registers 100 to 199 answer with an exception.
    device_->AddExceptionReply(3, 150, 2);
    platform::ScopedMessageBoxScript script([](const platform::BoxRequest&) { return platform::BoxResult::Yes; });
    Open();
    ASSERT_TRUE(WaitUntil([this] {
        const auto entries = pauses_->Entries();
        return std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.duration == 1000ms; });
    }));
    EXPECT_NE(W()->State(), LinkState::Poll);
    // Nothing was written, the pages were never enabled.
    EXPECT_TRUE(CoilWrites(device_->Requests()).empty());
    EXPECT_EQ(log_->Count("param.EnableButtons"), 0);
    EXPECT_EQ(log_->Count("param.FillTable"), 0);
    // Once the block reads, the window connects on a reconnect attempt.
    device_->ClearExceptionReplies();
    ASSERT_TRUE(WaitPolling());
    EXPECT_EQ(log_->Count("param.FillTable"), 1);
}

TEST_F(Io16Window, ClosingWhilePollingIsPromptAndEndsTraffic) {
    Open();
    ASSERT_TRUE(WaitPolling());
    EXPECT_LT(CloseTimed(), 1000ms);
    EXPECT_FALSE(W()->SessionRunning());
    EXPECT_FALSE(W()->isVisible());
    ASSERT_TRUE(WaitDeviceSawClose());
    const auto count = device_->RequestCount();
    Spin(50ms);
    EXPECT_EQ(device_->RequestCount(), count);
    EXPECT_EQ(device_->AcceptedConnections(), 1);
    EXPECT_EQ(log_->Count("firmware.OnCancel"), 1);
}

TEST_F(Io16Window, ClosingWhileTheDeviceIsSilentIsPrompt) {
    Open();
    ASSERT_TRUE(WaitPolling());
    device_->SetSilent(true);
    const auto count = device_->RequestCount();
    ASSERT_TRUE(device_->WaitForRequests(count + 1, 30s));
    EXPECT_LT(CloseTimed(), 1000ms);
    const auto after = device_->RequestCount();
    Spin(50ms);
    EXPECT_EQ(device_->RequestCount(), after);
}

TEST_F(Io16Window, ClosingWhileTheQuestionIsOpenIsPrompt) {
    // A real box: the window closes from inside the box's own loop.
    platform::SetMessageBoxScript({});
    device_->RefuseConnections();
    std::chrono::milliseconds took{};
    bool closed_from_box = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (closed_from_box || !test_support::VisibleWindow<QMessageBox>()) return;
        closed_from_box = true;
        took = CloseTimed();
    });
    watcher.start(5);
    Open();
    ASSERT_TRUE(WaitUntil([&] { return closed_from_box; }));
    EXPECT_LT(took, 1000ms);
    EXPECT_FALSE(W()->SessionRunning());
    // The question went with the window.
    EXPECT_TRUE(WaitUntil([] { return test_support::VisibleWindow<QMessageBox>() == nullptr; }, 30s));
}

TEST_F(Io16Window, HiddenSpotRevealsTheAdministratorTabOnTheNinthClick) {
    Open();
    QWidget* spot = W()->findChild<QWidget*>("1270");
    ASSERT_NE(spot, nullptr);
    for (int i = 0; i < 8; ++i) W()->OnAdminStaticClicked();
    EXPECT_EQ(W()->Tabs()->count(), 2);
    EXPECT_EQ(W()->Tabs()->tabText(1).toStdString(), "固件升级");
    W()->OnAdminStaticDblClk();  // single-click window: double clicks do not count
    EXPECT_EQ(W()->AdminClickCount(), 8);
    QTest::mouseClick(spot, Qt::LeftButton);
    ASSERT_EQ(W()->Tabs()->count(), 3);
    EXPECT_EQ(W()->Tabs()->tabText(2).toStdString(), "管理员设置");
    EXPECT_EQ(W()->Tabs()->currentIndex(), 2);
    EXPECT_EQ(W()->Tabs()->currentWidget(), W()->AdminPage()->PageWidget());
    // The I/O windows do not unlock the log button.
    EXPECT_EQ(log_->Count("firmware.EnableAdminMode"), 0);
    W()->OnAdminStaticClicked();
    EXPECT_EQ(W()->Tabs()->count(), 3);
}

TEST_F(Io16Window, EnterAndEscapeDoNotCloseTheWindow) {
    Open();
    ASSERT_TRUE(WaitPolling());
    W()->activateWindow();
    QTest::keyClick(W(), Qt::Key_Escape);
    QTest::keyClick(W(), Qt::Key_Return);
    QTest::keyClick(W()->OutputCheck(0), Qt::Key_Escape);
    QTest::keyClick(W()->OutputCheck(0), Qt::Key_Enter);
    Spin(20ms);
    EXPECT_TRUE(W()->isVisible());
    EXPECT_TRUE(W()->SessionRunning());
}

}  // namespace
