#pragma once

// A debug window against the fake Modbus device, in a network namespace of
// the test's own, on the real port 50002. The window's pauses are cut short
// and recorded with the status line shown at that moment.

#include "device/frame/debug_window_frame.h"
#include "device/pages/administrator_page.h"
#include "discovery/connection_info.h"
#include "tests/device/frame/stub_pages.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "platform/qt/message_box.h"
#include "tests/fakes/netns/netns_gtest.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace frame_test {

// Pauses that the window asked for, with the status text at that time.
class PauseLog {
public:
    struct Entry {
        std::chrono::milliseconds duration;
        std::string status;
    };
    void Add(Entry e) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(e));
    }
    std::vector<Entry> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // Pauses of at least 100 ms (the connection machine's), in order.
    std::vector<Entry> LongPauses() const {
        std::vector<Entry> out;
        for (const Entry& e : Entries())
            if (e.duration >= std::chrono::milliseconds(100)) out.push_back(e);
        return out;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// One request of the fake's log without its time and values.
struct Call {
    int function;
    int address;
    int count;
    bool operator==(const Call&) const = default;
};

inline std::vector<Call> Calls(const std::vector<fakes::ModbusRequest>& requests) {
    std::vector<Call> out;
    out.reserve(requests.size());
    for (const auto& r : requests) out.push_back({r.function, r.address, r.count});
    return out;
}

// Processes events until `done` holds or `timeout` passes.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Processes events for `duration`.
void Spin(std::chrono::milliseconds duration);

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ConnectionInfo Info() const;
    // Stub pages sharing log_, and a real administrator page.
    device::FramePages StubPages(bool recording = false, bool process_data = false);

    // Creates, shows and starts the window as the opener does.
    void Start(device::DebugWindowFrame* window);
    // Closes the window and returns how long that took.
    std::chrono::milliseconds CloseTimed();
    // Waits until the device has seen every connection closed. A request the
    // window sent just before closing may reach the device after the close
    // returned; from this point on the log is complete.
    bool WaitDeviceSawClose();

    // Boxes that no test script answered (the fixture's own script answers
    // them, No to a question, so that a test never hangs on one); each
    // fails the test. A test that wants a real box removes the script.
    std::vector<std::string> unexpected_boxes_;
    std::unique_ptr<platform::ScopedMessageBoxScript> default_box_script_;

    std::unique_ptr<platform::NetNamespace> ns_;
    std::unique_ptr<platform::NetNamespace::Scope> scope_;
    std::unique_ptr<fakes::FakeModbusDevice> device_;
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
    std::shared_ptr<PauseLog> pauses_ = std::make_shared<PauseLog>();
    QPointer<device::DebugWindowFrame> window_;
    StubParamPage* param_ = nullptr;
    StubRecordingPage* recording_ = nullptr;
    StubFirmwarePage* firmware_ = nullptr;
    StubProcessDataPage* process_ = nullptr;
    TAB_SUB_DIALOG_ADMINISTRATOR* admin_ = nullptr;
};

}  // namespace frame_test
