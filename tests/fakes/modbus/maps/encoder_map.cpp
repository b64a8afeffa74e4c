#include "tests/fakes/modbus/maps/model_maps.h"

#include <cstddef>
#include <cstdint>

namespace fakes {

void FillEncoderMap(ModbusRegisterMap& map) {
    auto& ir = map.input_registers;
    auto& hr = map.holding_registers;
    map.SetInput32(0, 12345);   // single-turn position (PU)
    map.SetInput32(2, -67890);  // multi-turn position (LU)
    map.SetInput32(4, 100);     // speed (LU/s)
    map.SetInput32(6, 70000);   // single-turn origin offset (PU)
    map.SetInput32(8, -2);      // multi-turn origin offset (LU)
    // Status bits: positive limit, standstill, bits 3 to 6 (no LED),
    // position 1 reached, speed 8 reached, comparator 1, overspeed and the
    // negative-limit alarm.
    map.SetInput32(10, static_cast<std::int32_t>(0x88C000FDu));
    ir[12] = 3;       // automatic calibration succeeded
    ir[13] = 0x1234;  // read with the state, not used
    for (int a = 14; a < 32; ++a) ir[static_cast<size_t>(a)] = static_cast<std::uint16_t>(0x0E00 + a);
    for (int a : {503, 504, 506, 507, 508, 509, 510, 511})
        ir[static_cast<size_t>(a)] = static_cast<std::uint16_t>(0x0300 + a);

    // Command word as another master left it, then the block the window
    // writes back unchanged.
    hr[0] = 0x0001;
    hr[1] = 0x0006;
    for (int a = 2; a < 10; ++a) hr[static_cast<size_t>(a)] = static_cast<std::uint16_t>(0x0200 + 3 * a);
    // Parameter area: 32-bit values, high half first.
    for (int a = 10; a < 250; a += 2) map.SetHolding32(a, 3000 + 5 * a);
    for (int a = 500; a < 512; ++a) hr[static_cast<size_t>(a)] = static_cast<std::uint16_t>(0x2100 + a);
}

}  // namespace fakes
