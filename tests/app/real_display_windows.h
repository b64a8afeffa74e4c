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

#include <gtest/gtest.h>
#include <memory>
#include <string>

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

    std::unique_ptr<fakes::FakeModbusDevice> device_;
};
