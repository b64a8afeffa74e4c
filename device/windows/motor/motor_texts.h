#pragma once

// Every text the motor-driver window sets, in the window's language. The status lines, the reconnect question and
// the tab titles are the frame's bilingual texts; the homing and LED texts
// are in motor_status.h.

#include "platform/language.h"

#include <string>

namespace device::motor {

enum class Text {
    MotionModeLabel,         // label 1178
    TargetPositionLabel,     // 1176
    TargetVelocityLabel,     // 1177
    ActualPositionLabel,     // 1167
    ActualVelocityLabel,     // 1166
    ActualLoadLabel,         // 1168
    FollowingErrorLabel,     // 1169
    VelocityOverrideLabel,   // 1423
    AccelOverrideLabel,      // 1425
    TransferLegend,          // static 1424
    Di1Active,               // hidden caption 1240
    Do1Active,               // hidden caption 1241
    SetPosition,             // button 1028
    SetVelocity,             // button 1029
    Cancel,                  // button 1226
    Pause,                   // button 1227
    JogPlus,                 // button 1186
    JogMinus,                // button 1143
    AckError,                // button 1142
    Start,                   // button 1218
    TransferMode,            // check box 1224
    MacLabel,                // 1416
    IpLabel,                 // 1417
    TemperatureLabel,        // 1418
    PowerOnsLabel,           // 1419
    ConnectionLabel,         // 1420
    DcBusLabel,              // 1421
    DriverTemperatureLabel,  // 1422
};

std::string TextOf(Text text, Language language);
// Motion modes 0 to 8 as the drop-down list shows them.
std::string MotionModeText(int mode, Language language);

// The box for a sub-model without a table type (Chinese only).
constexpr const char* kUndefinedModel = "未定义型号";

}  // namespace device::motor
