// The connection state machine of a motor-driver-like window against the
// fake device across a veth pair, while the network fails in different ways:
// every reconnect attempt ends within the link's response time-out, five
// attempts follow each other with their retry lines, then the question.

#include "device/frame/debug_window_frame.h"
#include "platform/qt/message_box.h"
#include "platform/worker.h"
#include "tests/device/frame/attempt_timeline.h"
#include "tests/device/frame/frame_fixture.h"
#include "tests/device/frame/stub_pages.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/device/link/network_breakers.h"
#include "tests/support/qt_app.h"

#include <QLabel>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

using frame_test::WaitUntil;
using namespace std::chrono_literals;

namespace {

// The library's response time-out, and the most an attempt may take with the
// status line shown on a loaded machine.
constexpr auto kAttemptLimit = 500ms + 700ms;

class PollingWindow : public device::DebugWindowFrame {
public:
    PollingWindow(const ConnectionInfo& info, device::FramePages pages)
        : DebugWindowFrame(info, Profile(), std::move(pages)) {}
    ~PollingWindow() override { Teardown(); }

protected:
    int PollCycle(platform::StopToken) override {
        ReadStatusBlock();
        return LinkRef().ReadInputRegisters(0, 30, modbus_base::InputEntry(0)) == -1 ? -1 : 1;
    }

private:
    static device::WindowProfile Profile() {
        device::WindowProfile profile = device::WindowProfile::MotorDriver(4, modbus_base::kDefaultPort);
        profile.full_read = {{device::BlockRead::Area::InputRegisters, 500, 12, false}};
        return profile;
    }
};

TEST(ReconnectAcrossTheNetwork, FiveAttemptsWithinTheTimeOutEachThenTheQuestion) {
    test_support::App();
    for (const auto& [what, breaks] : network_breakers::All()) {
        SCOPED_TRACE(what);
        RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
        fakes::FakeModbusDevice device(fakes::ModelRegisterMap(fakes::FakeModel::MotorDriver));
        {
            platform::NetNamespace::Scope in_devices(net->Devices());
            ASSERT_TRUE(device.Start("192.0.2.2", modbus_base::kDefaultPort)) << device.ErrorText();
        }
        platform::NetNamespace::Scope in_host(net->Host());
        ASSERT_TRUE(in_host.Entered());

        // The question, answered No; the status line shown when it came.
        std::vector<std::string> status_at_box;
        QPointer<QLabel> status;
        platform::ScopedMessageBoxScript script([&](const platform::BoxRequest&) {
            status_at_box.push_back(status ? status->text().toStdString() : "");
            return platform::BoxResult::No;
        });
        ConnectionInfo info;
        info.device_ip = "192.0.2.2";
        info.device_type = "VOR_K_A";
        info.language_index = Language::English;
        auto log = std::make_shared<frame_test::CallLog>();
        device::FramePages pages;
        pages.param = std::make_unique<frame_test::StubParamPage>(log);
        pages.firmware = std::make_unique<frame_test::StubFirmwarePage>(log);
        auto window = std::make_unique<PollingWindow>(info, std::move(pages));
        frame_test::AttemptTimeline pauses;
        window->Create();
        status = window->StatusStatic();
        window->SetTiming({pauses.Sleeper(window->Link())});
        window->show();
        window->Link()->SetAddressTexts("00:11:22:33:44:55", info.device_ip);
        window->StartSession();
        ASSERT_TRUE(WaitUntil([&] { return window->State() == LinkState::Poll && device.RequestCount() > 4; }));

        const auto broken = std::chrono::steady_clock::now();
        breaks(*net, device);
        const std::string stopped = "The user canceled reconnection. Please close this window.";
        ASSERT_TRUE(WaitUntil([&] { return window->StatusStatic()->text().toStdString() == stopped; }, 30s));

        pauses.ExpectFiveAttemptsWithin(broken, kAttemptLimit);
        EXPECT_EQ(status_at_box, std::vector<std::string>{"Connection failed. Retrying (5 attempts)"});
        window->OnCancel();
    }
}

}  // namespace
