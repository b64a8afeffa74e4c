#pragma once

// The main window's texts. Each getter returns the English text for
// LanguageIndex 1 and the Chinese text for any other value.

namespace main_texts {

inline const char* Pick(int language, const char* en, const char* zh) { return language == 1 ? en : zh; }

inline const char* WindowTitle(int l) {
    return Pick(l, "NRKD Rigset V1.3.7 - Tesmar Norvik Kelda Technology Co., Ltd.",
                "诺维设备调试工具V1.3.7 - 泰斯市诺维科达科技有限公司");
}
inline const char* NetworkGroup(int l) { return Pick(l, "Network Settings", "网络参数"); }
inline const char* IpLabel(int l) { return Pick(l, "IP address", "IP地址"); }
inline const char* GatewayLabel(int l) { return Pick(l, "Gateway", "网关"); }
inline const char* MaskLabel(int l) { return Pick(l, "Mask", "子网掩码"); }
inline const char* ApplyButton(int l) { return Pick(l, "Apply Settings", "应用设置"); }
inline const char* ResetButton(int l) { return Pick(l, "Reset Network", "重置网络参数"); }
inline const char* LedCheck(int l) { return Pick(l, "LED Blink", "LED闪烁"); }
inline const char* SearchButton(int l) { return Pick(l, "Search Devices", "搜索设备"); }
inline const char* DebugButton(int l) { return Pick(l, " Config Devices", " 调试设备"); }

inline const char* ElevationCaption(int l) { return Pick(l, "Feature Limited", "功能受限"); }
inline const char* ElevationText(int l) {
    return Pick(l,
                "Administrator privileges not granted. Some features will be restricted. Do you want to "
                "continue?",
                "未获得管理员权限，部分功能将会受到限制，是否继续运行？");
}

// The device list's column headers, columns 0 to 7.
inline const char* DeviceColumn(int l, int column) {
    static const char* const en[] = {"No.",         "MAC Address", "IP Address",       "Gateway",
                                     "Subnet Mask", "Device Type", "Firmware Version", "Station Name/ID"};
    static const char* const zh[] = {"序号",     "MAC地址",  "IP地址",   "网关",
                                     "子网掩码", "设备类型", "固件版本", "站名/站号"};
    if (column < 0 || column > 7) return "";
    return Pick(l, en[column], zh[column]);
}

// Texts that never change with the language.
inline constexpr const char* kLanguageLabel = "Language";
inline constexpr const char* kLanguageChinese = "中文";
inline constexpr const char* kLanguageEnglish = "English";
inline constexpr const char* kAboutMenuItem = "关于 诺维设备调试工具(&A)...";
inline constexpr const char* kAboutCaption = "关于 诺维设备调试工具(A)";
inline constexpr const char* kProductName = "诺维设备调试工具";

}  // namespace main_texts
