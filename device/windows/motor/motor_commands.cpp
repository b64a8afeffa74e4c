#include "device/windows/motor/motor_commands.h"

#include <cstdint>

namespace device::motor {

std::optional<ModeButtons> ButtonsForMode(int mode) {
    if (!IsMotionMode(mode)) return std::nullopt;
    ModeButtons buttons;
    buttons.start = mode >= 1 && mode <= 6;
    buttons.jog = mode == 7 || mode == 8;
    return buttons;
}

std::int32_t ParseSetPointText(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::int64_t value = 0;
    constexpr std::int64_t kMax = INT32_MAX;
    constexpr std::int64_t kMinMagnitude = -static_cast<std::int64_t>(INT32_MIN);
    while (*p >= '0' && *p <= '9') {
        if (value <= kMinMagnitude) value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative) return value >= kMinMagnitude ? INT32_MIN : static_cast<std::int32_t>(-value);
    return value >= kMax ? INT32_MAX : static_cast<std::int32_t>(value);
}

}  // namespace device::motor
