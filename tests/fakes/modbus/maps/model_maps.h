#pragma once

// The per-model register patterns of the fake device, one file per model.
// Each fills the areas its debug window reads on connecting with non-zero
// patterned values, so that a window writing back zeros or stale words is
// caught. The status block common to all models is set by ModelRegisterMap.

#include "tests/fakes/modbus/fake_modbus_device.h"

namespace fakes {

void FillIo16Map(ModbusRegisterMap& map);
void FillMixedIoMap(ModbusRegisterMap& map);
void FillEncoderMap(ModbusRegisterMap& map);
void FillMotorDriverMap(ModbusRegisterMap& map);

}  // namespace fakes
