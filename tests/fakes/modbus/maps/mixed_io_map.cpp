#include "tests/fakes/modbus/maps/model_maps.h"

#include <cstddef>
#include <cstdint>

namespace fakes {

void FillMixedIoMap(ModbusRegisterMap& map) {
    for (int k : {1, 6, 7, 10, 14}) map.discrete_inputs[static_cast<size_t>(k)] = 1;
    // Outputs DQ0-DQ7, and coils 8 to 15 that the window writes back.
    for (int k : {0, 3, 5, 9, 12, 15}) map.coils[static_cast<size_t>(k)] = 1;
    auto& ir = map.input_registers;
    auto& hr = map.holding_registers;
    // Analog inputs, above 32767 too (shown unsigned).
    ir[0] = 1000;
    ir[1] = 40000;
    ir[2] = 123;
    ir[3] = 65535;
    // Analog outputs as the device holds them.
    hr[0] = 2000;
    hr[1] = 32767;
    hr[2] = 17;
    hr[3] = 50000;
    for (int a : {503, 504, 506, 507, 508, 509, 510, 511})
        ir[static_cast<size_t>(a)] = static_cast<std::uint16_t>(0x0400 + a);
    for (int a = 50; a < 200; ++a) hr[static_cast<size_t>(a)] = static_cast<std::uint16_t>(500 + 11 * a);
    for (int a = 500; a < 512; ++a) hr[static_cast<size_t>(a)] = static_cast<std::uint16_t>(0x2200 + a);
}

}  // namespace fakes
