#pragma once

// Holding registers of a device whose parameter table suits the parameter
// page of one table type, for the tests and for trying a window by hand.

#include "tests/fakes/modbus/fake_modbus_device.h"

namespace fakes {

// Every writable free number holds a value inside its limits (its factory
// default where that fits), options 0, and every other register of the
// type's blocks (read-only and reserved ones) a marker value of its own.
ModbusRegisterMap ParamTableRegisterMap(int tableType);

// `map` with holding registers 10 to 249 taken from the table of `tableType`,
// which is where every window's parameter page reads them; the other
// registers keep their values.
ModbusRegisterMap WithParamTable(ModbusRegisterMap map, int tableType);

}  // namespace fakes
