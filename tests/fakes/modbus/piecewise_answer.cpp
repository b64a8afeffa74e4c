#include "tests/fakes/modbus/piecewise_answer.h"

namespace fakes {

std::vector<std::uint8_t> RegisterReadAnswer(const std::uint8_t* request, int length, const std::uint16_t* registers,
                                             int register_count) {
    // Transaction (2), protocol (2), length (2), unit, function, address (2), count (2).
    constexpr int kRequestLength = 12;
    if (length < kRequestLength) return {};
    const int function = request[7];
    if (function != 3 && function != 4) return {};
    const int address = request[8] << 8 | request[9];
    const int count = request[10] << 8 | request[11];
    if (count < 1 || count > 125 || address + count > register_count) return {};
    const int follows = 3 + 2 * count;  // unit, function, byte count, registers
    std::vector<std::uint8_t> answer = {request[0],
                                        request[1],
                                        0,
                                        0,
                                        static_cast<std::uint8_t>(follows >> 8),
                                        static_cast<std::uint8_t>(follows & 0xFF),
                                        request[6],
                                        static_cast<std::uint8_t>(function),
                                        static_cast<std::uint8_t>(2 * count)};
    for (int a = address; a < address + count; ++a) {
        answer.push_back(static_cast<std::uint8_t>(registers[a] >> 8));
        answer.push_back(static_cast<std::uint8_t>(registers[a] & 0xFF));
    }
    return answer;
}

}  // namespace fakes
