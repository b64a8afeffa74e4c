#pragma once

// The rows of the table that runs the same behaviours over the encoder and
// the mixed I/O window: how to make each, what it reads on connecting, what
// its screen shows for the device's values, and which writes carry its
// outputs.

#include "device/frame/debug_window_frame.h"
#include "tests/device/windows/model_window_fixture.h"
#include "tests/fakes/modbus/fake_modbus_device.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace window_test {

// Function and start address of a write.
using WriteKey = std::pair<int, int>;

struct WindowCase {
    std::string name;
    fakes::FakeModel model;
    int table_type;
    bool recording;
    bool process_data;
    std::function<device::DebugWindowFrame*(const ConnectionInfo&, device::FramePages)> make;
    // Probe, full read and the first poll cycle.
    std::vector<Call> connect_sequence;
    // Whether the screen shows the device's values; `why` names the first
    // difference.
    std::function<bool(device::DebugWindowFrame&, const fakes::FakeModbusDevice&, std::string& why)> screen_matches;
    std::function<void(fakes::FakeModbusDevice&)> change_inputs;
    // Another master changes what the window writes.
    std::function<void(fakes::FakeModbusDevice&)> change_outputs;
    // What every write of the window's outputs must carry for the device's
    // present state.
    std::function<std::map<WriteKey, std::vector<std::uint16_t>>(const fakes::FakeModbusDevice&)> expected_writes;
    // The controls that command the device are enabled.
    std::function<bool(device::DebugWindowFrame&)> controls_enabled;
};

inline void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

WindowCase EncoderCase();
WindowCase MixedIoCase();
std::vector<WindowCase> AllWindowCases();

}  // namespace window_test
