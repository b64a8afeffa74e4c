// The motor-driver window as the main window opens it, with its real pages,
// against the fake device across a veth pair while the network fails in
// different ways: five reconnect attempts, each within the link's response
// time-out, each followed by its retry line, then the question.

#include "device/frame/debug_window_frame.h"
#include "device/windows/window_registry.h"
#include "discovery/connection_info.h"
#include "platform/qt/message_box.h"
#include "tests/device/frame/attempt_timeline.h"
#include "tests/device/frame/frame_fixture.h"
#include "tests/device/link/network_breakers.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/support/qt_app.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The library's response time-out, and what the status line and the pages'
// hooks may add on a loaded machine.
constexpr auto kAttemptLimit = 500ms + 700ms;

// The fake motor driver with parameter values its parameter page can show.
fakes::ModbusRegisterMap MotorDriverRegisters() {
    return fakes::WithParamTable(fakes::ModelRegisterMap(fakes::FakeModel::MotorDriver), 4);
}

TEST(MotorWindowReconnect, FiveAttemptsWithinTheTimeOutEachThenTheQuestionWhateverTheNetworkDoes) {
    test_support::App();
    for (const auto& [what, breaks] : network_breakers::All()) {
        SCOPED_TRACE(what);
        RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
        fakes::FakeModbusDevice device(MotorDriverRegisters());
        {
            platform::NetNamespace::Scope in_devices(net->Devices());
            ASSERT_TRUE(device.Start("192.0.2.2", modbus_base::kDefaultPort)) << device.ErrorText();
        }
        platform::NetNamespace::Scope in_host(net->Host());
        ASSERT_TRUE(in_host.Entered());

        // Every box answered No; the question must come once, after the fifth line.
        std::vector<std::string> boxes;
        QPointer<QLabel> status;
        platform::ScopedMessageBoxScript script([&](const platform::BoxRequest& r) {
            boxes.push_back(r.caption + " / " + (status ? status->text().toStdString() : ""));
            return platform::BoxResult::No;
        });
        ConnectionInfo info;
        info.device_ip = "192.0.2.2";
        info.mac = "00:1A:2B:3C:4D:5E";
        info.device_type = "VOR_K_A";
        info.motor_sub_model = 1;
        info.language_index = Language::English;
        const device::WindowClassEntry* entry = device::FindWindowClass(device::WindowFamily::MotorDriver);
        ASSERT_NE(entry, nullptr);
        QPointer<device::DebugWindowFrame> window = entry->make(info);
        frame_test::AttemptTimeline timeline;
        window->Create();
        status = window->StatusStatic();
        window->SetTiming({timeline.Sleeper(window->Link())});
        window->show();
        window->Link()->SetAddressTexts(info.mac, info.device_ip);
        window->Link()->SetDeviceTypeText(info.device_type);
        window->StartSession();
        ASSERT_TRUE(frame_test::WaitUntil(
            [&] { return window->State() == LinkState::Poll && device.RequestCount() > 40; }, 20s));
        frame_test::Spin(200ms);

        const auto broken = std::chrono::steady_clock::now();
        breaks(*net, device);
        const std::string stopped = "The user canceled reconnection. Please close this window.";
        ASSERT_TRUE(
            frame_test::WaitUntil([&] { return window->StatusStatic()->text().toStdString() == stopped; }, 30s));

        timeline.ExpectFiveAttemptsWithin(broken, kAttemptLimit);
        EXPECT_EQ(boxes, std::vector<std::string>{"Connection Error / Connection failed. Retrying (5 attempts)"});
        window->OnCancel();
        delete window.data();
    }
}

}  // namespace
