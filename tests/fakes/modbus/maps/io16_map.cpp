#include "tests/fakes/modbus/maps/model_maps.h"

#include <cstddef>
#include <cstdint>

namespace fakes {

void FillIo16Map(ModbusRegisterMap& map) {
    for (int k : {0, 2, 5, 9, 15}) map.discrete_inputs[static_cast<size_t>(k)] = 1;
    for (int k : {1, 4, 6, 10, 13}) map.coils[static_cast<size_t>(k)] = 1;
    for (int a : {503, 504, 506, 507, 508, 509, 510, 511})
        map.input_registers[static_cast<size_t>(a)] = static_cast<std::uint16_t>(0x0100 + a);
    for (int a = 50; a < 200; ++a)
        map.holding_registers[static_cast<size_t>(a)] = static_cast<std::uint16_t>(1000 + 7 * a);
    for (int a = 500; a < 512; ++a)
        map.holding_registers[static_cast<size_t>(a)] = static_cast<std::uint16_t>(2000 + a);
}

}  // namespace fakes
