#pragma once

// The encoder and mixed I/O windows against the fake device loaded with
// their model's register pattern, in the frame fixture's own namespace.

#include "device/frame/debug_window_frame.h"
#include "tests/device/frame/frame_fixture.h"
#include "platform/qt/message_box.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/modbus/param_table_map.h"

#include <memory>

#include <atomic>
#include <cstdint>
#include <vector>

namespace window_test {

using frame_test::Call;
using frame_test::Calls;

// The values of every write of `function` at `address` in the log.
inline std::vector<std::vector<std::uint16_t>> Writes(const std::vector<fakes::ModbusRequest>& requests, int function,
                                                      int address) {
    std::vector<std::vector<std::uint16_t>> out;
    for (const auto& r : requests)
        if (r.function == function && r.address == address) out.push_back(r.values);
    return out;
}

inline bool IsWrite(const fakes::ModbusRequest& r) {
    return r.function == 5 || r.function == 6 || r.function == 15 || r.function == 16;
}

class ModelWindowFixture : public frame_test::FrameFixture {
protected:
    void UseModel(fakes::FakeModel model) { device_->SetRegisterMap(fakes::ModelRegisterMap(model)); }
    // Parameter values that the real parameter page of `table_type` can
    // show, and boxes answered Yes or OK, for the windows with their real
    // pages. Any box seen is counted.
    void UseRealPageParameters(int table_type) {
        device_->SetRegisterMap(fakes::WithParamTable(device_->Registers(), table_type));
        boxes_ = std::make_shared<std::atomic<int>>(0);
        script_ = std::make_unique<platform::ScopedMessageBoxScript>([boxes = boxes_](const platform::BoxRequest& r) {
            ++*boxes;
            return r.buttons == platform::BoxButtons::YesNo ? platform::BoxResult::Yes : platform::BoxResult::Ok;
        });
    }
    void TearDown() override {
        frame_test::FrameFixture::TearDown();
        script_.reset();
    }
    device::DebugWindowFrame* W() const { return window_.data(); }
    // Polling, with at least `requests` requests in the log.
    bool WaitPolling(std::size_t requests = 16) {
        return frame_test::WaitUntil(
            [this, requests] { return W()->State() == LinkState::Poll && device_->RequestCount() > requests; });
    }
    std::size_t WriteCount() const {
        std::size_t n = 0;
        for (const auto& r : device_->Requests()) n += IsWrite(r);
        return n;
    }

    std::shared_ptr<std::atomic<int>> boxes_ = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<platform::ScopedMessageBoxScript> script_;
};

}  // namespace window_test
