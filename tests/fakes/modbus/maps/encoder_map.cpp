#include "tests/fakes/modbus/maps/model_maps.h"

#include <cstddef>
#include <cstdint>

namespace fakes {

void FillEncoderMap(ModbusRegisterMap& map) {
    map.SetInput32(0, 12345);  // single-turn position
    map.SetInput32(2, 67890);  // multi-turn position
    map.SetInput32(4, 100);    // speed
}

}  // namespace fakes
