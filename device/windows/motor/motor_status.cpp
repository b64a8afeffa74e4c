#include "device/windows/motor/motor_status.h"

#include "device/windows/motor/motor_registers.h"

#include <cstdint>
#include <cstdio>

namespace device::motor {

namespace {

std::int32_t Compose(std::span<const std::uint16_t> image, int first) {
    const auto i = static_cast<std::size_t>(first);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(image[i]) << 16 | image[i + 1]);
}

constexpr std::array<StatusLed, 26> kLeds = {{
    {0, 1188, 1172, "Enabled", "使能"},
    {1, 1189, 1183, "Ramp Pos Reached", "斜坡位置到达"},
    {2, 1190, 1184, "Ramp Vel Reached", "斜坡速度到达"},
    {3, 1191, 1185, "Actual Pos Reached", "实际位置到达"},
    {4, 1192, 1205, "Actual Vel Reached", "实际速度到达"},
    {5, 1193, 1206, "Axis Standstill", "轴静止"},
    {8, 1194, 1207, "Pos Limit Switch", "正限位开关信号激活"},
    {9, 1195, 1208, "Neg Limit Switch", "负限位开关信号激活"},
    {10, 1196, 1209, "E-Stop Switch", "急停开关信号激活"},
    {11, 1197, 1210, "Homing Active", "正在回零"},
    {12, 1198, 1211, "Homing Done", "回零完成（零点已设置）"},
    {16, 1199, 1221, "Warning: Not Homed", "警告:未回零点(零点未设置)"},
    {17, 1200, 1212, "Warning: Positive Limit Reached", "警告:到达正限位"},
    {18, 1201, 1213, "Warning: Negative Limit Reached", "警告:到达负限位"},
    {19, 1202, 1214, "Warning: Soft Positive Limit", "警告:到达软正限位"},
    {20, 1203, 1215, "Warning: Soft Negative Limit", "警告:到达软负限位"},
    {21, 1204, 1233, "Warning: Drive Overtemp (120°C)", "警告:驱动电路高温预警（120℃）"},
    {22, 1220, 1238, "Warning: Motor Uncalibrated", "警告:电机未校准"},
    {23, 1234, 1219, "Alarm: Limit Reached", "报警:到达(软/硬)限位"},
    {24, 1235, 1237, "Fault: E-Stop Active", "故障:急停激活"},
    {25, 1236, 1216, "Fault: Excessive Following Error", "故障:跟随误差过大"},
    {26, 1262, 1217, "Fault: Motor Stall", "故障:堵转错误"},
    {28, 1263, 1222, "Fault: Motor Uncalibrated", "故障:未校准电机"},
    {29, 1264, 1228, "Fault: Motor Overcurrent", "故障:电机过流"},
    {30, 1265, 1230, "Fault: Motor Open Circuit", "故障:电机开路"},
    {31, 1266, 1232, "Fault: Drive Overtemp (150°C)", "故障:驱动电路过温（150℃）"},
}};

struct HomingTexts {
    const char* en;
    const char* zh;
};

constexpr std::array<HomingTexts, 15> kHoming = {{
    {"Idle", "空闲"},
    {"Searching for Zero Phase", "搜索零点阶段"},
    {"Approaching Zero Phase", "接近零点阶段"},
    {"Searching for Encoder Z Signal", "搜索编码器Z信号"},
    {"Moving to Zero Position", "移动到零点位置"},
    {"Homing Completed", "回零完成"},
    {"Homing Error: Invalid Homing Parameters", "回零错误：无效的回零参数"},
    {"Homing Error: Limit Protection Enabled", "回零错误：限位保护功能被使能"},
    {"Homing Error: Limit Protection Disabled", "回零错误：限位保护功能未使能"},
    {"Homing Error: Limit Switch Hardware Fault (Both Limits Triggered)",
     "回零错误：限位开关硬件故障（两个限位同时被触发）"},
    {"Homing Error: Limit Switch Triggered", "回零错误：限位开关被触发"},
    {"Homing Error: Motor Stalled", "回零错误：电机堵转"},
    {"Homing Error: Following Error Too Large", "回零错误：跟随误差过大"},
    {"Homing Error: User Aborted Homing", "回零错误：用户停止回零"},
    {"Reserved", "预留"},
}};

constexpr HomingTexts kHomingOutOfRange = {"Homing state code out of range. Please update the software.",
                                           "回零状态代码超出范围，请更新软件"};

}  // namespace

MotorStatus DecodeStatus(std::span<const std::uint16_t> image) {
    MotorStatus s;
    if (image.size() < 512) return s;
    s.actual_position = Compose(image, kActualPosition);
    s.actual_velocity = Compose(image, kActualVelocity);
    s.actual_load = Compose(image, kActualLoad);
    s.following_error = Compose(image, kFollowingError);
    s.drive_status_word = static_cast<std::uint32_t>(Compose(image, kDriveStatusWord));
    s.homing_state = image[kHomingRegister] & 0xFF;
    for (int k = 0; k < kUnseenCount; ++k) s.unseen[static_cast<std::size_t>(k)] = Compose(image, kUnseenFirst + 2 * k);
    s.device_temperature = image[kDeviceTemperature];
    s.power_on_count = Compose(image, kPowerOnCount);
    s.dc_bus_millivolts = Compose(image, kDcBusVoltage);
    s.driver_temperature = Compose(image, kDriverTemperature);
    s.control_source = image[kControlSource];
    return s;
}

const std::array<StatusLed, 26>& StatusLeds() { return kLeds; }

LedColour OnColourOfBit(int bit) {
    if (bit < 16) return LedColour::Green;
    if (bit < 23) return LedColour::Cyan;
    if (bit == 23) return LedColour::Orange;
    return LedColour::Red;
}

LedColour LedColourFor(std::uint32_t status_word, int bit) {
    return ((status_word >> bit) & 1u) != 0 ? OnColourOfBit(bit) : LedColour::Grey;
}

std::string HomingText(int code, Language language) {
    const HomingTexts& t = code >= 0 && code < static_cast<int>(kHoming.size())
                               ? kHoming[static_cast<std::size_t>(code)]
                               : kHomingOutOfRange;
    return Pick(language, t.en, t.zh);
}

HomingPaint PaintOf(HomingColour colour) {
    switch (colour) {
        case HomingColour::Green:
            return {{0, 200, 80}, {255, 255, 255}};
        case HomingColour::Amber:
            return {{255, 193, 7}, {0, 0, 0}};
        case HomingColour::Orange:
            return {{255, 165, 0}, {0, 0, 0}};
        case HomingColour::Red:
            return {{220, 20, 20}, {255, 255, 255}};
        case HomingColour::White:
            break;
    }
    return {{255, 255, 255}, {0, 0, 0}};
}

HomingColour TargetColour(int code) {
    if (code >= 1 && code <= 4) return HomingColour::Amber;
    if (code == 5) return HomingColour::Green;
    if (code >= 6 && code <= 14) return HomingColour::Red;
    return HomingColour::White;
}

HomingColour HomingBlinker::Tick(int state) {
    if (state == 0) {
        colour_ = HomingColour::White;
        return colour_;
    }
    ++counter_;
    const HomingColour target = TargetColour(state);
    if (counter_ >= 1 && counter_ <= 4) {
        colour_ = target;
    } else if (counter_ >= 6 && counter_ <= 9) {
        if (target == HomingColour::Red) colour_ = HomingColour::White;
    } else if (counter_ > 10) {
        counter_ = 0;
    }
    return colour_;
}

std::string FormatVolts(float volts) {
    char text[64];
    if (std::snprintf(text, sizeof text, "%.2f", static_cast<double>(volts)) < 0) return {};
    return text;
}

std::string DcBusSmoother::Start(std::int32_t millivolts) {
    shown_ = millivolts;
    return FormatVolts(static_cast<float>(millivolts) / 1000.0f);
}

std::optional<std::string> DcBusSmoother::Tick(std::int32_t millivolts) {
    if (millivolts == shown_) return std::nullopt;
    const float n = static_cast<float>(millivolts) / 1000.0f;
    const float s = static_cast<float>(shown_) / 1000.0f;
    const float v = 0.3f * n + (1.0f - 0.3f) * s;
    // Truncated toward zero; readings near the ends of the 32-bit range stay
    // inside it.
    const float scaled = v * 1000.0f;
    if (scaled >= 2147483648.0f) {
        shown_ = INT32_MAX;
    } else if (scaled <= -2147483648.0f) {
        shown_ = INT32_MIN;
    } else {
        shown_ = static_cast<std::int32_t>(scaled);
    }
    return FormatVolts(v);
}

}  // namespace device::motor
