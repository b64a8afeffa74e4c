#pragma once

// A parameter page on a real link to the fake Modbus device, with a harness
// thread in the role of the window's communication thread. The test's own
// thread is the user-interface thread: it runs the event loop while the
// harness thread works. Message boxes are answered by a script that keeps
// every box it saw.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/link/modbus_base.h"
#include "discovery/connection_info.h"
#include "params/page/tab_sub_dialog_param.h"
#include "platform/qt/message_box.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "platform/stop.h"

namespace param_page_test {

struct SeenBox {
    std::string caption;
    std::string text;
    platform::BoxButtons buttons;
};

// Registers of a device whose parameter table fits the page of `tableType`
// (fakes::ParamTableRegisterMap).
fakes::ModbusRegisterMap DeviceRegisters(int tableType);

// Runs `body` on a new thread and keeps the event loop running until it
// returns (at most 30 s; then the thread is stopped and joined).
bool RunOnHarnessThread(const std::function<void(platform::StopToken)>& body);

class ParamPageFixture : public ::testing::Test {
protected:
    // Starts the device, connects the link and builds a page for the type.
    // This and the helpers below stop with a fatal failure when they cannot
    // set the scene: call them through ASSERT_NO_FATAL_FAILURE.
    void Start(int tableType, int language = 1);
    void TearDown() override;

    // Connects the link to the device, again until a first read succeeds.
    void ConnectLink();
    // What a window does on its first connection: the full read, then FillTable.
    void FullReadAndFill();
    // Serves one request on the harness thread.
    void Serve(device::ParamPageHooks::Request request);

    // Grid texts of a model row.
    std::string SetText(int row) const;
    std::string CurrentText(int row) const;
    void EditSetValue(int row, const std::string& text);
    bool Highlighted(int row) const;
    // The model row holding register `pn`.
    int RowOf(int pn) const;

    // Requests of one function (and address, -1 any) in the device's log.
    std::vector<fakes::ModbusRequest> Logged(int function, int address = -1) const;
    std::vector<std::string> Captions() const;

    int tableType_ = 0;
    fakes::ModbusRegisterMap registers_;
    fakes::FakeModbusDevice device_;
    modbus_base link_;
    ConnectionInfo info_;
    std::unique_ptr<TAB_SUB_DIALOG_PARAM> page_;
    std::vector<SeenBox> boxes_;
    // Answers of the next Yes/No boxes; Yes when empty.
    std::deque<platform::BoxResult> answers_;
    // What the page allowed while a box was open.
    std::vector<bool> importEnabledDuringBox_;
    std::vector<std::chrono::milliseconds> pauses_;
    std::unique_ptr<platform::ScopedMessageBoxScript> script_;
};

}  // namespace param_page_test
