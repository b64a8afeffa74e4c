#include "device/windows/encoder/encoder_registers.h"

namespace device::encoder {

namespace {

std::uint32_t Word(std::span<const std::uint16_t> r, int high) {
    return static_cast<std::uint32_t>(r[static_cast<size_t>(high)]) << 16 | r[static_cast<size_t>(high) + 1];
}

std::array<StatusLed, 28> BuildStatusLeds() {
    std::array<StatusLed, 28> leds{};
    size_t n = 0;
    leds[n++] = {0, 1230, "正限位", Led::Green};
    leds[n++] = {1, 1232, "负限位", Led::Green};
    leds[n++] = {2, 1233, "静止", Led::Green};
    for (int k = 1; k <= 8; ++k) leds[n++] = {6 + k, 1233 + k, "位置" + std::to_string(k) + "到达", Led::Green};
    for (int k = 1; k <= 8; ++k) leds[n++] = {14 + k, 1241 + k, "速度" + std::to_string(k) + "到达", Led::Green};
    for (int k = 1; k <= 4; ++k) leds[n++] = {22 + k, 1249 + k, "比较器" + std::to_string(k), Led::Green};
    leds[n++] = {27, 1254, "超速", Led::Amber};
    leds[n++] = {28, 1255, "磁铁警报", Led::Amber};
    leds[n++] = {29, 1256, "欠压警报", Led::Amber};
    leds[n++] = {30, 1257, "警报:正限位触发", Led::Amber};
    leds[n++] = {31, 1258, "警报:负限位触发", Led::Amber};
    return leds;
}

}  // namespace

Readings ReadingsFrom(std::span<const std::uint16_t> inputs) {
    Readings r;
    if (inputs.size() < 14) return r;
    for (int j = 0; j < kValueCount; ++j)
        r.values[static_cast<size_t>(j)] = static_cast<std::int32_t>(Word(inputs, 2 * j));
    r.status = Word(inputs, 10);
    r.calibration = Word(inputs, 12);
    return r;
}

const std::array<StatusLed, 28>& StatusLeds() {
    static const std::array<StatusLed, 28> leds = BuildStatusLeds();
    return leds;
}

std::string CalibrationText(std::uint32_t calibration_word) {
    static constexpr std::array<const char*, 4> kTexts = {"没有运行校准", "自动校准中", "自动校准失败", "自动校准成功"};
    const std::uint32_t state = calibration_word >> 16;
    if (state < kTexts.size()) return kTexts[state];
    return std::to_string(state);
}

std::uint32_t CommandWord(std::span<const int> held) {
    std::uint32_t word = 0;
    for (size_t i = 0; i < held.size() && i < 32; ++i)
        if (held[i] != 0) word |= 1u << i;
    return word;
}

}  // namespace device::encoder
