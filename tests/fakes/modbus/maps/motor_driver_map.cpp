#include "tests/fakes/modbus/maps/model_maps.h"

#include <cstddef>
#include <cstdint>

namespace fakes {

// A motor driver in the middle of a job, set up so that a window which
// writes anything it did not read, or re-sends held commands, is caught.
void FillMotorDriverMap(ModbusRegisterMap& map) {
    // Input telegram: input registers 0 to 29.
    map.SetInput32(0, 5000);           // actual position
    map.SetInput32(2, -1200);          // actual velocity
    map.SetInput32(4, 35);             // actual load
    map.SetInput32(6, -3);             // following error
    map.SetInput32(8, 0x00810021);     // status: enabled, standstill, not homed, limit alarm
    map.input_registers[10] = 0x0007;  // input status word 2, high word
    map.input_registers[11] = 0x1205;  // homing state 5 in the low byte
    for (int k = 0; k < 8; ++k) map.SetInput32(12 + 2 * k, -(1000 * (k + 1)) - k);  // 12 to 27
    map.SetInput32(28, 77);
    // DC bus voltage (thousandths of a volt) and driver IC temperature.
    map.SetInput32(506, 24000);
    map.SetInput32(508, 40);

    // Holding registers 0 to 9, the block the window writes.
    map.SetHolding32(0, 123456);                                  // target position
    map.SetHolding32(2, -2000);                                   // target velocity
    map.SetHolding32(4, 2);                                       // motion mode: absolute positioning
    map.SetHolding32(6, static_cast<std::int32_t>(0x8000032Bu));  // bits 0 1 3 5 8 9 31: held bits set
    map.holding_registers[8] = 0x1234;                            // second control word, never changed by the window
    // Overrides: velocity byte 0x63 (99, the slider's top), acceleration
    // byte 0x10 (+16, above the slider's range).
    map.holding_registers[9] = 0x1063;
    // The parameter area and the rest, each register its own value.
    for (int a = 10; a < ModbusRegisterMap::kRegisterCount; ++a) {
        map.holding_registers[static_cast<std::size_t>(a)] = static_cast<std::uint16_t>(0x4000 + a);
    }
    map.holding_registers[499] = 0;  // the command register reads 0
}

}  // namespace fakes
