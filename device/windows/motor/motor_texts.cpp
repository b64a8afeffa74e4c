#include "device/windows/motor/motor_texts.h"

#include <array>
#include <cstddef>

namespace device::motor {

namespace {

struct Pair {
    Text id;
    const char* en;
    const char* zh;
};

constexpr std::array<Pair, 28> kTexts = {{
    {Text::MotionModeLabel, "Motion Mode", "运动模式"},
    {Text::TargetPositionLabel, "Target Position", "设定位置"},
    {Text::TargetVelocityLabel, "Target Velocity", "设定速度"},
    {Text::ActualPositionLabel, "Actual Position", "当前位置"},
    {Text::ActualVelocityLabel, "Actual Velocity", "当前速度"},
    {Text::ActualLoadLabel, "Actual Load", "当前负载"},
    {Text::FollowingErrorLabel, "Following Error", "跟随误差"},
    {Text::VelocityOverrideLabel, "Velocity Override:", "速度倍率:"},
    {Text::AccelOverrideLabel, "Accel Override:", "加速度倍率:"},
    {Text::TransferLegend, "0=Trigger 1=Continuous", "0=单步 1=连续"},
    {Text::Di1Active, "DI1 Active", "DI1激活"},
    {Text::Do1Active, "DO1 Active", "DO1激活"},
    {Text::SetPosition, "Set", "设置"},
    {Text::SetVelocity, "Set", "设置"},
    {Text::Cancel, "Cancel", "取消任务"},
    {Text::Pause, "Pause", "暂停任务"},
    {Text::JogPlus, "Jog+", "Jog+"},
    {Text::JogMinus, "Jog-", "Jog-"},
    {Text::AckError, "Ack Error", "确认错误"},
    {Text::Start, "Start", "启动任务"},
    {Text::TransferMode, "Transfer Mode", "传输方式"},
    {Text::MacLabel, "MAC:", "设备MAC:"},
    {Text::IpLabel, "IP:", "设备IP:"},
    {Text::TemperatureLabel, "Temp:", "设备温度:"},
    {Text::PowerOnsLabel, "Power-Ons:", "上电次数:"},
    {Text::ConnectionLabel, "Connection Status:", "连接状态:"},
    {Text::DcBusLabel, "DC Bus V:", "直流母线电压:"},
    {Text::DriverTemperatureLabel, "Driver IC Temp:", "驱动芯片温度:"},
}};

constexpr std::array<const char*, 9> kModesEn = {
    "Motor Disabled", "Relative Positioning", "Absolute Positioning", "Velocity Mode",
    "Homing Mode",    "Set Home Position",    "Program Block",        "Jog Mode",
    "Inch Jog Mode"};
constexpr std::array<const char*, 9> kModesZh = {"电机失能",   "相对位置模式", "绝对位置模式",
                                                 "速度模式",   "主动回零模式", "零点设置模式",
                                                 "程序块模式", "点动模式",     "寸动模式"};

}  // namespace

std::string TextOf(Text text, Language language) {
    for (const Pair& p : kTexts) {
        if (p.id == text) return Pick(language, p.en, p.zh);
    }
    return {};
}

std::string MotionModeText(int mode, Language language) {
    if (mode < 0 || mode >= static_cast<int>(kModesEn.size())) return {};
    const auto i = static_cast<std::size_t>(mode);
    return Pick(language, kModesEn[i], kModesZh[i]);
}

}  // namespace device::motor
