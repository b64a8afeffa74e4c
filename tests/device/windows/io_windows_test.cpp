// What the encoder and the mixed I/O windows share, as one table: the reads
// on connecting and the first poll cycle, the values on screen, the gating
// of every write by the control-source word, the writes at connect and
// reconnect (the device's own state, no glitch), and prompt closing.

#include "device/windows/encoder/pelikrun_dialog.h"
#include "tests/device/windows/model_window_fixture.h"
#include "tests/device/windows/window_cases.h"

#include <QLabel>
#include <algorithm>
#include <vector>
#include <gtest/gtest.h>

using frame_test::Spin;
using frame_test::WaitUntil;
using namespace std::chrono_literals;
using namespace window_test;

namespace {

class IoWindows : public ModelWindowFixture, public ::testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        UseModel(GetParam().model);
    }
    void Open() { Start(GetParam().make(Info(), StubPages(GetParam().recording, GetParam().process_data))); }

    // Every write of the window's outputs equals what `expected` gives for
    // the device, and each kind was written.
    void ExpectWritesOf(const std::map<WriteKey, std::vector<std::uint16_t>>& expected) {
        const auto requests = device_->Requests();
        for (const auto& [key, values] : expected) {
            const auto writes = Writes(requests, key.first, key.second);
            EXPECT_FALSE(writes.empty()) << "function " << key.first << " at " << key.second;
            for (const auto& w : writes) EXPECT_EQ(w, values) << "function " << key.first << " at " << key.second;
        }
    }
};

TEST_P(IoWindows, ConnectsReadsInOrderAndShowsTheDevicesValues) {
    const WindowCase& c = GetParam();
    Open();
    ASSERT_TRUE(WaitPolling(c.connect_sequence.size()));
    const auto calls = Calls(device_->Requests());
    ASSERT_GE(calls.size(), c.connect_sequence.size());
    EXPECT_EQ(std::vector<Call>(calls.begin(), calls.begin() + static_cast<long>(c.connect_sequence.size())),
              c.connect_sequence);
    EXPECT_EQ(W()->StatusStatic()->text().toStdString(), "已连接");
    EXPECT_EQ(W()->Timer1Interval(), 10);
    EXPECT_EQ(log_->Count("param.FillTable"), 1);
    EXPECT_EQ(log_->Calls().front(), "param.ApplyPageTexts " + std::to_string(c.table_type));

    std::string why;
    EXPECT_TRUE(WaitUntil([&] { return c.screen_matches(*W(), *device_, why); })) << why;
    // Temperature and power-on count come with timer 1.
    EXPECT_TRUE(WaitUntil([this] {
        return W()->findChild<QLabel*>("1229")->text() == QString::number(device_->InputRegister(500)) &&
               W()->findChild<QLabel*>("1231")->text() == "1234";
    }));

    // A change on the device reaches the screen.
    c.change_inputs(*device_);
    EXPECT_TRUE(WaitUntil([&] { return c.screen_matches(*W(), *device_, why); })) << why;
}

TEST_P(IoWindows, ConnectingWritesTheDevicesOwnState) {
    const WindowCase& c = GetParam();
    const auto expected = c.expected_writes(*device_);
    Open();
    ASSERT_TRUE(WaitPolling());
    ASSERT_TRUE(WaitUntil([&] { return c.controls_enabled(*W()); }));
    Spin(100ms);
    ExpectWritesOf(expected);
}

TEST_P(IoWindows, ReconnectWritesTheDevicesNewStateNotTheOldSession) {
    const WindowCase& c = GetParam();
    Open();
    ASSERT_TRUE(WaitPolling());
    ASSERT_TRUE(WaitUntil([&] { return c.controls_enabled(*W()); }));
    Spin(50ms);
    device_->PowerOff();
    ASSERT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Reconnect; }));
    EXPECT_TRUE(WaitUntil([&] { return !c.controls_enabled(*W()); }));
    // Meanwhile another master changes the outputs.
    c.change_outputs(*device_);
    const auto expected = c.expected_writes(*device_);
    device_->ClearRequests();
    ASSERT_TRUE(device_->PowerOn());
    ASSERT_TRUE(WaitPolling());
    ASSERT_TRUE(WaitUntil([&] { return c.controls_enabled(*W()); }));
    Spin(100ms);
    ExpectWritesOf(expected);
    EXPECT_EQ(log_->Count("param.FillTable"), 1);
    EXPECT_EQ(log_->Count("param.ReadCurrentValues"), 1);
}

TEST_P(IoWindows, ControlSourceWordGatesEveryWrite) {
    const WindowCase& c = GetParam();
    Open();
    ASSERT_TRUE(WaitPolling());
    device_->SetInputRegister(505, 1);
    Spin(100ms);
    device_->ClearRequests();
    Spin(150ms);
    EXPECT_GT(device_->RequestCount(), 2u);
    EXPECT_EQ(WriteCount(), 0u);

    // Not allowed at connecting either: nothing written, controls off.
    device_->DropConnections();
    ASSERT_TRUE(WaitUntil([this] { return device_->AcceptedConnections() == 2 && W()->State() == LinkState::Poll; }));
    Spin(150ms);
    EXPECT_EQ(WriteCount(), 0u);
    EXPECT_FALSE(c.controls_enabled(*W()));

    device_->SetInputRegister(505, 0);
    const auto expected = c.expected_writes(*device_);
    EXPECT_TRUE(WaitUntil([this] { return WriteCount() > 0; }));
    Spin(50ms);
    ExpectWritesOf(expected);
}

TEST_P(IoWindows, ClosingWhilePollingIsPrompt) {
    Open();
    ASSERT_TRUE(WaitPolling());
    EXPECT_LT(CloseTimed(), 1000ms);
    EXPECT_FALSE(W()->SessionRunning());
    ASSERT_TRUE(WaitDeviceSawClose());
    const auto count = device_->RequestCount();
    Spin(60ms);
    EXPECT_EQ(device_->RequestCount(), count);
}

TEST_P(IoWindows, ClosingWhileTheDeviceIsSilentIsPrompt) {
    Open();
    ASSERT_TRUE(WaitPolling());
    device_->SetSilent(true);
    // A request the device leaves unanswered, which the window waits on. (A
    // count taken after SetSilent may already hold it, and the window's
    // next request then waits for its reconnect box, which only the event
    // loop that this wait keeps turning shows.)
    ASSERT_TRUE(frame_test::WaitUntil([this] {
        const std::vector<fakes::ModbusRequest> requests = device_->Requests();
        return std::any_of(requests.begin(), requests.end(), [](const fakes::ModbusRequest& r) {
            return r.answer == fakes::ModbusRequest::Answer::Silent;
        });
    }));
    EXPECT_LT(CloseTimed(), 1000ms);
    EXPECT_FALSE(W()->SessionRunning());
}

INSTANTIATE_TEST_SUITE_P(Windows, IoWindows, ::testing::ValuesIn(AllWindowCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
