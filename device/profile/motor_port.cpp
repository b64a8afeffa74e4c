#include "device/profile/motor_port.h"

#include <cstddef>
#include <cstdint>

namespace device::motor {

namespace {

// Far beyond any number a version text compares against; once a number
// passes it, ten times it minus the largest digit value stays beyond it, so
// the saturated value can never equal a small number again.
constexpr std::int64_t kLimit = std::int64_t{1} << 50;

std::int64_t ReadNumber(std::string_view text, std::size_t& pos) {
    std::int64_t number = 0;
    while (pos < text.size() && text[pos] != '.') {
        const int digit = static_cast<signed char>(text[pos]) - 48;
        if (number >= kLimit || number <= -kLimit) {
            // Saturated: keep its sign.
        } else {
            number = number * 10 + digit;
            if (number > kLimit) number = kLimit;
            if (number < -kLimit) number = -kLimit;
        }
        ++pos;
    }
    return number;
}

}  // namespace

bool SameVersion(std::string_view a, std::string_view b) {
    std::size_t pa = 0;
    std::size_t pb = 0;
    while (pa < a.size() || pb < b.size()) {
        if (ReadNumber(a, pa) != ReadNumber(b, pb)) return false;
        if (pa < a.size() && a[pa] == '.') ++pa;
        if (pb < b.size() && b[pb] == '.') ++pb;
    }
    return true;
}

int PortForFirmware(std::string_view firmware) {
    return SameVersion(firmware, kLegacyFirmware) ? kLegacyPort : kDefaultPort;
}

int TableTypeForSubModel(std::uint8_t sub_model) {
    switch (sub_model) {
        case 1:
            return 4;
        case 2:
            return 5;
        case 3:
            return 6;
        default:
            return 0;
    }
}

}  // namespace device::motor
