#include "tests/fakes/modbus/maps/model_maps.h"

#include <cstddef>
#include <cstdint>

namespace fakes {

void FillIo16Map(ModbusRegisterMap& map) {
    for (int k : {0, 2, 5, 9, 15}) map.discrete_inputs[static_cast<size_t>(k)] = 1;
    for (int k : {1, 4, 6, 10, 13}) map.coils[static_cast<size_t>(k)] = 1;
    for (int a : {503, 504, 506, 507, 508, 509, 510, 511})
        map.input_registers[static_cast<size_t>(a)] = static_cast<std::uint16_t>(0x0100 + a);
    // Holding registers 50 to 199, the parameter area: a pattern everywhere,
    // and values the module's parameter table accepts in its rows (input
    // filters 50 to 65 in 0 to 255 ms, output hold types 82 to 97 off or on),
    // so that the parameter page fills its table without a warning.
    for (int a = 50; a < 200; ++a)
        map.holding_registers[static_cast<size_t>(a)] = static_cast<std::uint16_t>(1000 + 7 * a);
    for (int k = 0; k < 16; ++k) {
        map.holding_registers[static_cast<size_t>(50 + k)] = static_cast<std::uint16_t>(3 + 11 * k);
        map.holding_registers[static_cast<size_t>(82 + k)] = k % 3 == 2 ? 0 : 1;
    }
    for (int a = 500; a < 512; ++a)
        map.holding_registers[static_cast<size_t>(a)] = static_cast<std::uint16_t>(2000 + a);
}

}  // namespace fakes
