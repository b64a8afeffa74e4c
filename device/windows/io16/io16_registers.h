#pragma once

// The 16/16 digital I/O module's register map as its window uses it. The
// status block (input registers 500 to 511) is every device's, in
// device/link/device_registers.h.

#include <array>

#include "device/link/device_registers.h"

namespace device::io16 {

// Outputs DQ0-DQ15: coils 0 to 15, written in one request every cycle while
// the device accepts commands, and read every cycle.
inline constexpr int kFirstOutputCoil = 0;
// Inputs DI0-DI15: discrete inputs 0 to 15, read every cycle; a failed read
// makes the window reconnect.
inline constexpr int kFirstInput = 0;

// The parameter area of table type 1, read on connecting in two requests:
// holding registers 50 to 99 and 100 to 199.
inline constexpr std::array<registers::RegisterRun, 2> kParamReads = {{{50, 50}, {100, 100}}};

// Holding registers 500 to 511, read on connecting; the window shows none of
// them.
inline constexpr registers::RegisterRun kHoldingTail = {500, 12};

}  // namespace device::io16
