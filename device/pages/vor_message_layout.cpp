#include "device/pages/vor_message_layout.h"

#include <cstddef>

namespace device::vor_message {

namespace {

constexpr std::array<Slot, kSlotCount> kSlots = {{
    {1286, 1427, "Actual Position (lu)", "当前位置(lu)", false},
    {1132, 1428, "Actual Velocity (lu/s)", "当前速度(lu/s)", false},
    {1137, 1429, "Torque Utilization (%)", "转矩利用率", false},
    {1138, 1430, "Following Error", "跟随误差", false},
    {1139, 1431, "Input Status Word 1", "输入状态字1", true},
    {1140, 1432, "Input Status Word 2", "输入状态字2", true},
    {1142, 1433, "Home Position (lu)", "零点位置", false},
    {1143, 1434, "Target Position (lu)", "目标位置(lu)", false},
    {1144, 1435, "Target Velocity (lu/s)", "目标速度(lu/s)", false},
    {1145, 1436, "Ramp Position (lu)", "斜坡位置(lu)", false},
    {1146, 1437, "Ramp Velocity (lu/s)", "斜坡速度(lu/s)", false},
    {1147, 1438, "Observed Position (lu)", "当前位置(观测值)(lu)", false},
    {1148, 1439, "Observed Velocity (lu/s)", "当前速度(观测值)(lu/s)", false},
    {1141, 1440, "Position Error (lu)", "位置误差(lu)", false},
    {1136, 1441, "Velocity Error (lu/s)", "速度误差(lu/s)", false},
    {1151, 1447, "Output Target Position (lu)", "目标位置(lu)", false},
    {1150, 1448, "Output Target Velocity (lu/s)", "目标速度(lu/s)", false},
    {1149, 1449, "Operation Mode", "运动模式", false},
    {1133, 1450, "Control Word 1", "控制字1", true},
    {1134, 1451, "Control Word 2", "控制字2", true},
}};

constexpr std::array<Heading, 6> kHeadings = {{
    {1426, "Input Message", "输入报文"},
    {1442, "Input Value", "输入值"},
    {1443, "Input Bit Status", "输入位状态"},
    {1445, "Output Message", "输出报文"},
    {1444, "Output Value", "输出值"},
    {1446, "Output Bit Status", "输出位状态"},
}};

}  // namespace

const std::array<Slot, kSlotCount>& Slots() { return kSlots; }
const std::array<Heading, 6>& Headings() { return kHeadings; }

int LedId(int slot, int bit) {
    if (bit < 0 || bit > 31) return -1;
    switch (slot) {
        case 4:
            return 1287 + bit;
        case 5:
            if (bit == 0) return 1398;
            if (bit <= 11) return 1414 + bit;
            return 1440 + bit;
        case 18:
            return 1319 + bit;
        case 19:
            return 1351 + bit;
        default:
            return -1;
    }
}

std::string TextOf(const char* en, const char* zh, Language language) { return Pick(language, en, zh); }

Values Decode(const Registers& registers) {
    Values values{};
    for (std::size_t n = 0; n < values.size(); ++n) {
        values[n] =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(registers[2 * n]) << 16 | registers[2 * n + 1]);
    }
    return values;
}

}  // namespace device::vor_message
