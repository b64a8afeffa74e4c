#pragma once

// The main window's texts, each in the language it is asked for.

#include "platform/language.h"

#include <initializer_list>
#include <string>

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

inline const char* ElevationCaption(Language l) { return Pick(l, "Feature Limited", "功能受限"); }
inline const char* ElevationText(Language l) {
    return Pick(l,
                "Administrator privileges not granted. Some features will be restricted. Do you want to "
                "continue?",
                "未获得管理员权限，部分功能将会受到限制，是否继续运行？");
}

// The device list's column headers, columns 0 to 7.
inline const char* DeviceColumn(Language l, int column) {
    static const char* const en[] = {"No.",         "MAC Address", "IP Address",       "Gateway",
                                     "Subnet Mask", "Device Type", "Firmware Version", "Station Name/ID"};
    static const char* const zh[] = {"序号",     "MAC地址",  "IP地址",   "网关",
                                     "子网掩码", "设备类型", "固件版本", "站名/站号"};
    if (column < 0 || column > 7) return "";
    return Pick(l, en[column], zh[column]);
}

// Fills each "%d" of a pattern with the next number, in order.
inline std::string FillNumbers(const char* pattern, std::initializer_list<int> numbers) {
    std::string out;
    auto next = numbers.begin();
    for (const char* p = pattern; *p != 0; ++p) {
        if (p[0] == '%' && p[1] == 'd' && next != numbers.end()) {
            out += std::to_string(*next++);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Commands on a device.
inline const char* ApplyConfirmCaption(Language l) { return Pick(l, "Apply Confirmation", "设定确认"); }
inline const char* ApplyConfirmText(Language l) {
    return Pick(l, "Do you want to apply the current network settings to the device?",
                "是否将当前网络参数应用到设备？");
}
inline const char* RestoreConfirmCaption(Language l) { return Pick(l, "Restore Confirmation", "恢复确认"); }
inline const char* RestoreConfirmText(Language l) {
    return Pick(l, "Do you want to restore network settings to factory defaults?", "是否将网络参数恢复出厂设置？");
}
inline const char* NoDeviceCaption(Language l) { return Pick(l, "Restore Failed", "恢复失败"); }
inline const char* NoDeviceText(Language l) {
    return Pick(l, "Please select a device to configure parameters first.", "请先选择需要设定参数的设备。");
}
inline const char* ConfigErrorCaption(Language l) { return Pick(l, "Configuration Error", "设定出错"); }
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
inline const char* AdapterConflictText(Language l) {
    return Pick(l, "Invalid configuration: the IP address conflicts with the local network adapter!",
                "设定值非法，地址与本机网卡有冲突！");
}
inline const char* Range127Text(Language l) {
    return Pick(l, "Invalid configuration: IP address cannot be in the 127.x.x.x range!",
                "设定值非法，地址不能为127.X.X.X！");
}
inline const char* Range0Text(Language l) {
    return Pick(l, "Invalid configuration: IP address cannot be in the 0.x.x.x range!",
                "设定值非法，地址不能为0.X.X.X！");
}
inline const char* Range255Text(Language l) {
    return Pick(l, "Invalid configuration: IP address cannot be in the 255.x.x.x range!",
                "设定值非法，地址不能为255.X.X.X！");
}
// Four numbers.
inline const char* IpConflictPattern(Language l) {
    return Pick(l, "IP address %d.%d.%d.%d conflicts! Please change the IP address.",
                "IP地址: %d.%d.%d.%d 冲突！请更改IP地址。");
}
inline const char* NetworkErrorCaption(Language l) { return Pick(l, "Network Error", "网络错误"); }
// One number.
inline const char* SendArpFailedPattern(Language l) {
    return Pick(l, "SendARP() failed, error code: %d.", "SendARP() 错误 ,错误代码:%d。");
}
inline const char* SearchFailedCaption(Language l) { return Pick(l, "Search Failed", "搜索失败"); }
inline const char* SearchFailedText(Language l) {
    return Pick(l, "Please check the device connection.", "请检查设备连接。");
}

// Adapters, secondary addresses and the ARP table.
inline constexpr const char* kAdapterListFailedPattern = "GetAdaptersAddresses failed,error code:%d";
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
inline const char* AddFailedText(Language l) {
    return Pick(l, "Failed to automatically add the secondary IP address. \nPlease add it manually.",
                "自动添加辅助IP失败，请手动添加。");
}
inline const char* DebugFailedCaption(Language l) { return Pick(l, "Debug Failed", "调试失败"); }
inline const char* ArpTableFailedText(Language l) {
    return Pick(l, "Failed to retrieve the ARP table.", "ARP表获取失败。");
}
inline const char* DebugErrorCaption(Language l) { return Pick(l, "Debug Error", "调试异常"); }
inline const char* ArpConflictText(Language l) {
    return Pick(l, "The IP address conflicts with another network device. Please change the IP address.",
                "IP地址与其它网络设备冲突，请修改IP地址。");
}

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
