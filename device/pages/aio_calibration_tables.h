#pragma once

// The calibration point tables that the analog calibration page carries:
// a header, three lists of points, eight zeroed records and a count. Nothing
// reads them yet.

#include <array>
#include <cstdint>

namespace device::aio_calibration {

struct CalibrationTables {
    std::array<std::uint16_t, 5> header = {0, 0, 32767, 32767, 0};
    std::array<std::uint16_t, 15> first_points = {20,  40,   60,   80,    100,   120,   200,  400,
                                                  600, 2000, 6000, 10000, 17000, 20000, 21400};
    std::array<std::uint16_t, 16> second_points = {0,   10,  20,   30,   40,   50,   60,    100,
                                                   200, 300, 1000, 3000, 5000, 8000, 10000, 10300};
    std::array<std::uint16_t, 16> third_points = {0,    15,   31,   63,   127,  255,  511,  767,
                                                  1023, 1279, 1535, 2047, 2303, 3071, 3583, 4095};
    std::array<std::array<std::uint8_t, 70>, 8> records{};
    int count = 500;
};

}  // namespace device::aio_calibration
