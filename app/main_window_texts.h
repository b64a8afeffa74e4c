#pragma once

// The main window's own texts (its title, its controls, its captions), each
// in the language it is asked for. The texts of its device commands that
// rigset-cli shows as well are in discovery/main_texts.h, which this header
// brings along.

#include "discovery/main_texts.h"
#include "platform/language.h"

namespace main_texts {

inline const char* WindowTitle(Language l) {
    return Pick(l, "NRKD Rigset V1.3.7 - Tesmar Norvik Kelda Technology Co., Ltd.",
                "诺维设备调试工具V1.3.7 - 泰斯市诺维科达科技有限公司");
}
inline const char* NetworkGroup(Language l) { return Pick(l, "Network Settings", "网络参数"); }
inline const char* IpLabel(Language l) { return Pick(l, "IP address", "IP地址"); }
inline const char* GatewayLabel(Language l) { return Pick(l, "Gateway", "网关"); }
inline const char* MaskLabel(Language l) { return Pick(l, "Mask", "子网掩码"); }
inline const char* ApplyButton(Language l) { return Pick(l, "Apply Settings", "应用设置"); }
inline const char* ResetButton(Language l) { return Pick(l, "Reset Network", "重置网络参数"); }
inline const char* LedCheck(Language l) { return Pick(l, "LED Blink", "LED闪烁"); }
inline const char* SearchButton(Language l) { return Pick(l, "Search Devices", "搜索设备"); }
inline const char* DebugButton(Language l) { return Pick(l, " Config Devices", " 调试设备"); }

// Started without the network rights.
inline const char* ElevationCaption(Language l) { return Pick(l, "Feature Limited", "功能受限"); }
inline const char* ElevationText(Language l) {
    return Pick(l,
                "Administrator privileges not granted. Some features will be restricted. Do you want to "
                "continue?",
                "未获得管理员权限，部分功能将会受到限制，是否继续运行？");
}

// Commands on a device.
inline const char* ApplyConfirmCaption(Language l) { return Pick(l, "Apply Confirmation", "设定确认"); }
inline const char* RestoreConfirmCaption(Language l) { return Pick(l, "Restore Confirmation", "恢复确认"); }
inline const char* NoDeviceCaption(Language l) { return Pick(l, "Restore Failed", "恢复失败"); }
inline const char* NoDeviceText(Language l) {
    return Pick(l, "Please select a device to configure parameters first.", "请先选择需要设定参数的设备。");
}
// A field of the network settings without four numbers; field 0 the IP
// address, 1 the gateway, 2 the subnet mask.
inline const char* IncompleteAddressText(Language l, int field) {
    switch (field) {
        case 0:
            return Pick(l, "Invalid configuration: the IP address needs four numbers from 0 to 255!",
                        "设定值非法，IP地址须填写四个0到255之间的数！");
        case 1:
            return Pick(l, "Invalid configuration: the gateway needs four numbers from 0 to 255!",
                        "设定值非法，网关须填写四个0到255之间的数！");
        default:
            return Pick(l, "Invalid configuration: the subnet mask needs four numbers from 0 to 255!",
                        "设定值非法，子网掩码须填写四个0到255之间的数！");
    }
}

// Captions of the boxes of a failed command or opening, and the opening's
// secondary address.
// What a screen reader speaks at a search's or setting's end ("%d": the
// devices then in the list).
inline const char* SearchEndedPattern(Language l) {
    return Pick(l, "Search finished: %d devices in the list", "搜索完成：列表中有%d台设备");
}
inline const char* ApplyEndedPattern(Language l) {
    return Pick(l, "Network settings applied: %d devices in the list", "网络参数已设定：列表中有%d台设备");
}
inline const char* ResetEndedPattern(Language l) {
    return Pick(l, "Network reset: %d devices in the list", "网络参数已重置：列表中有%d台设备");
}
inline const char* SearchFailedCaption(Language l) { return Pick(l, "Search Failed", "搜索失败"); }
// An empty search with a firewall known to run.
inline const char* NothingHeardCaption(Language l) { return Pick(l, "No Device Answered", "没有设备响应"); }
inline const char* SecondaryAddressCaption(Language l) {
    return Pick(l, "Adding Secondary IP Address", "添加辅助IP地址");
}
inline const char* SecondaryAddressText(Language l) {
    return Pick(l,
                "Adding a secondary IP address to the network adapter. \n"
                "The debug window will open automatically once completed.",
                "正在为网卡添加辅助IP地址，添加完成后将自动打开调试窗口。");
}
inline const char* AddFailedCaption(Language l) { return Pick(l, "Add Failed", "添加失败"); }
inline const char* DebugFailedCaption(Language l) { return Pick(l, "Debug Failed", "调试失败"); }
inline const char* DebugErrorCaption(Language l) { return Pick(l, "Debug Error", "调试异常"); }

// Texts that never change with the language.
inline constexpr const char* kLanguageLabel = "Language";
inline constexpr const char* kLanguageChinese = "中文";
inline constexpr const char* kLanguageEnglish = "English";
inline constexpr const char* kAboutMenuItem = "关于 诺维设备调试工具(&A)...";
inline constexpr const char* kAboutCaption = "关于 诺维设备调试工具(A)";
inline constexpr const char* kProductName = "诺维设备调试工具";
inline constexpr const char* kLedNoDeviceCaption = "未选择设备";
inline constexpr const char* kLedNoDeviceText = "请先选择需要LED闪烁的设备";

}  // namespace main_texts
