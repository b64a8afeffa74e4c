#pragma once

// What the benchmark needs to know of each debug window it runs: how to make
// it, the device it talks to, the requests of one of its poll cycles (for the
// plain libmodbus loop that stands beside it), the request that each of its
// cycles makes exactly once (counted as the cycle), and how the device's
// shown values are made to change every cycle.

#include "device/frame/debug_window_frame.h"
#include "discovery/connection_info.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "platform/stop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <modbus/modbus.h>
#include <string>
#include <vector>

namespace window_poll {

// One poll cycle of the plain loop, its pause included; the result of the
// read that decides the cycle (-1 failed). Holds the loop's state (what it
// writes), so each loop makes its own.
using PlainCycle = std::function<int(modbus_t* ctx, platform::StopToken stop)>;

struct WindowKind {
    std::string name;
    fakes::FakeModel model = fakes::FakeModel::Io16;
    ConnectionInfo info;  // device type, firmware and language; the address is set per device
    int port = 50002;
    // Periods of the window's refresh timers, in milliseconds.
    std::vector<int> timer_periods;
    // Holding registers of the parameter table, set to 0 on the device.
    int parameters_first = 0;
    int parameters_last = -1;
    std::function<std::unique_ptr<device::DebugWindowFrame>(const ConnectionInfo&)> make_window;
    std::function<PlainCycle()> make_plain_cycle;
    std::function<bool(const fakes::ModbusRequest&)> marks_cycle;
    // On the device's thread after each request: `n` counts the changes.
    std::function<void(fakes::FakeModbusDevice&, const fakes::ModbusRequest&, std::uint32_t n)> change;
    std::function<bool(const fakes::ModbusRequest&)> change_after;
};

std::vector<WindowKind> WindowKinds();

}  // namespace window_poll
