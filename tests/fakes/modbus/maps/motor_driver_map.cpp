#include "tests/fakes/modbus/maps/model_maps.h"

#include <cstddef>
#include <cstdint>

namespace fakes {

void FillMotorDriverMap(ModbusRegisterMap& map) {
    map.SetInput32(0, 5000);     // actual position
    map.SetInput32(506, 24000);  // DC bus voltage, thousandths of a volt
    map.SetInput32(508, 40);     // driver IC temperature
}

}  // namespace fakes
