// The frame with the encoder's and motor driver's profiles and stand-in
// pages, against the fake device: the recording feed and its result, the
// page hooks at connecting and losing the link, timer 2, the administrator
// tab and the closing order.

#include "device/frame/debug_window_frame.h"
#include "device/pages/administrator_page.h"
#include "tests/device/frame/frame_fixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using frame_test::FrameFixture;
using frame_test::Spin;
using frame_test::WaitUntil;
using namespace std::chrono_literals;

namespace {

// A window whose cycle is shaped like the motor driver's: the status block,
// a value read that fails the cycle, then the pages, whose result is the
// cycle's.
class FeedWindow : public device::DebugWindowFrame {
public:
    FeedWindow(const ConnectionInfo& info, device::WindowProfile profile, device::FramePages pages)
        : DebugWindowFrame(info, Completed(std::move(profile)), std::move(pages)) {}
    ~FeedWindow() override { Teardown(); }

    std::atomic<int> last_pages_result{1};

protected:
    int PollCycle(platform::StopToken stop) override {
        ReadStatusBlock();
        if (LinkRef().ReadInputRegisters(0, 30, modbus_base::InputEntry(0)) == -1) return -1;
        StoreStatusValues();
        const int result = PollPages(stop);
        last_pages_result = result;
        return result;
    }

private:
    static device::WindowProfile Completed(device::WindowProfile profile) {
        using A = device::BlockRead::Area;
        profile.full_read = {{A::InputRegisters, 500, 12, false}, {A::HoldingRegisters, 10, 100, true}};
        return profile;
    }
};

struct Call {
    int function;
    int address;
    int count;
    bool operator==(const Call&) const = default;
};

class FramePages : public FrameFixture {
protected:
    FeedWindow* Open(device::WindowProfile profile) {
        auto* w = new FeedWindow(Info(), std::move(profile), StubPages(true, true));
        Start(w);
        return w;
    }
    FeedWindow* W() { return static_cast<FeedWindow*>(window_.data()); }
    bool WaitPolling() {
        return WaitUntil([this] { return W()->State() == LinkState::Poll && device_->RequestCount() > 6; });
    }
    // The telegram reads in the log, in order.
    std::vector<Call> TelegramReads() const {
        std::vector<Call> out;
        for (const auto& r : device_->Requests())
            if (r.function == 4 && r.address >= 100 && r.address < 406) out.push_back({r.function, r.address, r.count});
        return out;
    }
};

TEST_F(FramePages, RecordingFeedHandsTheTelegramOverAndAFailedLastReadFailsTheCycle) {
    device_->EnableTelegrams(70000);  // the index needs both halves
    Open(device::WindowProfile::MotorDriver(4, 50002));
    ASSERT_TRUE(WaitPolling());
    // Not recording: no telegram reads, and the pages' result is 0.
    Spin(20ms);
    EXPECT_TRUE(TelegramReads().empty());
    EXPECT_EQ(W()->last_pages_result.load(), 0);
    EXPECT_EQ(log_->Count("recording.OnCommCycle"), 0);

    recording_->SetState(device::RecordingPageHooks::State::kRecording);
    ASSERT_TRUE(WaitUntil([this] { return log_->Count("recording.OnCommCycle") >= 2; }));
    const auto reads = TelegramReads();
    ASSERT_GE(reads.size(), 3u);
    EXPECT_EQ(std::vector<Call>(reads.begin(), reads.begin() + 3),
              (std::vector<Call>{{4, 100, 100}, {4, 200, 100}, {4, 300, 106}}));
    EXPECT_EQ(recording_->LastResult(), 106);
    // Header word 2 with its low half in register 104: a running index.
    EXPECT_GE(recording_->LastIndex(), 70000u);
    EXPECT_EQ((recording_->LastIndex() - 70000u) % 25u, 0u);

    // The last of the three reads fails: the page is told, the cycle fails,
    // the pages are told the device is gone and the window reconnects.
    device_->AddExceptionReply(4, 350);
    ASSERT_TRUE(WaitUntil([this] { return log_->Count("recording.OnDeviceDisconnected") >= 1; }));
    EXPECT_EQ(recording_->LastResult(), -1);
    EXPECT_EQ(W()->last_pages_result.load(), -1);
    EXPECT_GE(log_->Count("param.DisableButtons"), 1);
    device_->ClearExceptionReplies();
    ASSERT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Poll && recording_->LastResult() == 106; }));
}

TEST_F(FramePages, AFailedEarlierTelegramReadHandsOverAFailureToo) {
    // No telegram is kept with a stale part: the page is told -1 and the
    // cycle fails.
    device_->EnableTelegrams();
    Open(device::WindowProfile::Encoder());
    ASSERT_TRUE(WaitPolling());
    device_->AddExceptionReply(4, 150);
    recording_->SetState(device::RecordingPageHooks::State::kRecording);
    ASSERT_TRUE(WaitUntil([this] { return log_->Count("recording.OnDeviceDisconnected") >= 1; }));
    EXPECT_EQ(recording_->LastResult(), -1);
    device_->ClearExceptionReplies();
    ASSERT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Poll && recording_->LastResult() == 106; }));
}

TEST_F(FramePages, PageHooksAtConnectingLosingTheLinkAndClosing) {
    Open(device::WindowProfile::Encoder());
    ASSERT_TRUE(WaitPolling());
    const auto calls = log_->Calls();
    const std::vector<std::string> connect_order = {"param.ApplyPageTexts 3", "recording.ApplyPageTexts 3",
                                                    "param.FillTable",        "recording.FillTraceList",
                                                    "param.EnableButtons",    "recording.OnDeviceConnected"};
    std::vector<std::string> seen;
    for (const auto& c : calls)
        if (std::find(connect_order.begin(), connect_order.end(), c) != connect_order.end()) seen.push_back(c);
    EXPECT_EQ(seen, connect_order);
    EXPECT_EQ(W()->Timer1Interval(), 10);
    EXPECT_EQ(W()->Timer2Interval(), 25);
    EXPECT_EQ(W()->windowTitle().toStdString(), "TALOS_GRA_ONE_A Debug Window");  // the opener's caption stays

    // The encoder's timer 1 reads the cursor out; timer 2 runs a pending
    // chart request once.
    ASSERT_TRUE(WaitUntil([this] { return recording_->CursorReadouts() > 2; }));
    recording_->SetState(device::RecordingPageHooks::State::kChartRequest);
    ASSERT_TRUE(WaitUntil([this] { return log_->Count("recording.ProcessChartRequest") == 1; }));
    Spin(60ms);
    EXPECT_EQ(log_->Count("recording.ProcessChartRequest"), 1);

    // Losing the link resets the administrator page.
    ASSERT_EQ(W()->AdminPage(), admin_);
    admin_->Edit(0)->setText("7");
    device_->DropConnections();
    ASSERT_TRUE(WaitUntil([this] { return admin_->Edit(0)->text().isEmpty(); }));
    EXPECT_EQ(log_->Count("recording.OnDeviceDisconnected"), 1);
    ASSERT_TRUE(WaitUntil([this] { return W()->State() == LinkState::Poll && device_->AcceptedConnections() == 2; }));
    EXPECT_EQ(log_->Count("param.ReadCurrentValues"), 1);
    EXPECT_EQ(log_->Count("recording.FillTraceList"), 1);

    // Closing: the pages' workers are stopped, the process-data page first.
    log_->Clear();
    EXPECT_LT(CloseTimed(), 1000ms);
    std::vector<std::string> cancels;
    for (const auto& c : log_->Calls())
        if (c.ends_with(".OnCancel")) cancels.push_back(c);
    EXPECT_EQ(cancels, (std::vector<std::string>{"process.OnCancel", "recording.OnCancel", "firmware.OnCancel"}));
    EXPECT_EQ(W()->ParamPage(), nullptr);
    EXPECT_EQ(W()->Link(), nullptr);
}

TEST_F(FramePages, MotorDriverRevealsTheAdministratorTabOnTheNinthDoubleClick) {
    Open(device::WindowProfile::MotorDriver(5, 50002));
    EXPECT_EQ(W()->Tabs()->count(), 4);
    EXPECT_EQ(W()->Tabs()->tabText(3).toStdString(), "固件升级");  // language 0
    for (int i = 0; i < 12; ++i) W()->OnAdminStaticClicked();      // single clicks do not count here
    EXPECT_EQ(W()->AdminClickCount(), 0);
    for (int i = 0; i < 8; ++i) W()->OnAdminStaticDblClk();
    EXPECT_FALSE(W()->AdminRevealed());
    W()->OnAdminStaticDblClk();
    ASSERT_TRUE(W()->AdminRevealed());
    EXPECT_EQ(W()->Tabs()->count(), 5);
    EXPECT_EQ(W()->Tabs()->tabText(4).toStdString(), "管理员设置");
    EXPECT_EQ(W()->Tabs()->currentIndex(), 4);
    EXPECT_EQ(log_->Count("firmware.EnableAdminMode"), 1);
    W()->OnAdminStaticDblClk();
    EXPECT_EQ(W()->Tabs()->count(), 5);
    EXPECT_EQ(log_->Count("firmware.EnableAdminMode"), 1);
    // The motor driver's own caption, by language.
    EXPECT_EQ(W()->windowTitle().toStdString(), "TALOS_GRA_ONE_A 调试窗口");
}

}  // namespace
