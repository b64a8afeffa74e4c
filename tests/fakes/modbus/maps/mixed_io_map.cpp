#include "tests/fakes/modbus/maps/model_maps.h"

#include <cstddef>
#include <cstdint>

namespace fakes {

void FillMixedIoMap(ModbusRegisterMap& map) {
    map.discrete_inputs[1] = 1;
    map.discrete_inputs[6] = 1;
}

}  // namespace fakes
