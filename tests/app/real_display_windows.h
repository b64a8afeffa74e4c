#pragma once

// The main window on a real display beside a fake device that every debug
// window of the tests connects to: a window that polls shows what a user
// sees.

#include "app/varnel_app.h"
#include "app/varnel_dlg.h"
#include "device/frame/debug_window_frame.h"
#include "discovery/connection_info.h"
#include "tests/app/real_display_main_window.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/support/qt_app.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The kinds of debug window the tests open, each with a device that holds
// a parameter table that suits it.
struct DebugWindowKind {
    const char* device_type;
    fakes::FakeModel model;
    int table_type;  // of the parameter table the device holds
    const char* name;
};
inline constexpr DebugWindowKind kDebugWindowKinds[] = {
    {"TALOS_GRA_ONE", fakes::FakeModel::Io16, 1, "16/16 I/O"},
    {"TALOS_MIV_ONE", fakes::FakeModel::MixedIo, 2, "mixed I/O"},
    {"PELIK_RUNAR", fakes::FakeModel::Encoder, 3, "encoder"},
    {"VOR_K42_MBTCP", fakes::FakeModel::MotorDriver, 4, "motor driver"}};

class RealDisplayWindows : public RealDisplayMainWindow {
protected:
    void SetUp() override {
        RealDisplayMainWindow::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        device_ = std::make_unique<fakes::FakeModbusDevice>(fakes::ModelRegisterMap(fakes::FakeModel::Io16));
        ASSERT_TRUE(device_->Start("127.0.0.1", 50002)) << device_->ErrorText();
    }

    void TearDown() override {
        CloseMainWindow();
        device_.reset();
        RealDisplayMainWindow::TearDown();
    }

    // The main window in `language` ("en", "zh"), started and shown as the
    // program does.
    void OpenMainWindow(const char* language) {
        MakeMainWindow(language);
        CVarnelApp::ShowMainWindow(*dlg_);
    }

    // The debug window the main window opens for a device of `device_type`
    // at the fake device's address; `n` tells the devices apart.
    device::DebugWindowFrame* OpenDebugWindow(const char* device_type, int n) {
        ConnectionInfo info;
        info.device_ip = "127.0.0.1";
        info.device_ipv4 = {127, 0, 0, 1};
        info.mac = "00:11:22:33:44:0" + std::to_string(n);
        info.device_type = device_type;
        info.firmware_version = "1.0.3";
        info.language_index = dlg_->LanguageIndex();
        return qobject_cast<device::DebugWindowFrame*>(dlg_->CreateDebugWindow(info));
    }

    // The debug window of each kind in turn, opened from the main window
    // while the fake device holds that kind's registers and table (a window
    // that stays open long enough to read it shows no box about it), handed
    // to `check`, then closed.
    void OnEveryDebugWindow(const std::function<void(const DebugWindowKind&, device::DebugWindowFrame*)>& check) {
        int n = 0;
        for (const DebugWindowKind& kind : kDebugWindowKinds) {
            SCOPED_TRACE(kind.name);
            device_->SetRegisterMap(fakes::WithParamTable(fakes::ModelRegisterMap(kind.model), kind.table_type));
            device::DebugWindowFrame* window = OpenDebugWindow(kind.device_type, ++n);
            ASSERT_NE(window, nullptr);
            check(kind, window);
            if (HasFatalFailure()) return;
            window->close();
            EXPECT_TRUE(test_support::WaitFor([&] { return !window->isVisible(); }));
        }
    }

    std::unique_ptr<fakes::FakeModbusDevice> device_;
};
