#include "device/pages/pelik_message_values.h"

namespace device::pelik_message {

namespace {

std::int32_t Compose(std::uint16_t high, std::uint16_t low) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
}

}  // namespace

std::array<std::int32_t, kValueCount> Values(const Registers& registers) {
    std::array<std::int32_t, kValueCount> values{};
    for (size_t k = 0; k < 6; ++k) values[k] = Compose(registers.input[2 * k], registers.input[2 * k + 1]);
    values[kControlValue] = Compose(registers.holding[0], registers.holding[1]);
    return values;
}

}  // namespace device::pelik_message
