#pragma once

// The texts of the main window's device commands that rigset-cli shows as
// well, each in the language it is asked for. The window's own texts (its
// title, its controls, its captions) live with it, in app/main_window_texts.h.

#include "platform/language.h"

#include <initializer_list>
#include <string>

namespace main_texts {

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

// The questions before a command on a device.
inline const char* ApplyConfirmText(Language l) {
    return Pick(l, "Do you want to apply the current network settings to the device?",
                "是否将当前网络参数应用到设备？");
}
inline const char* RestoreConfirmText(Language l) {
    return Pick(l, "Do you want to restore network settings to factory defaults?", "是否将网络参数恢复出厂设置？");
}

// The checks of a new address.
inline const char* ConfigErrorCaption(Language l) { return Pick(l, "Configuration Error", "设定出错"); }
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

// A device that did not answer a command.
inline const char* SearchFailedText(Language l) {
    return Pick(l, "Please check the device connection.", "请检查设备连接。");
}

// Adapters, secondary addresses and the ARP table.
inline constexpr const char* kAdapterListFailedPattern = "GetAdaptersAddresses failed,error code:%d";
inline const char* AddFailedText(Language l) {
    return Pick(l, "Failed to automatically add the secondary IP address. \nPlease add it manually.",
                "自动添加辅助IP失败，请手动添加。");
}
inline const char* ArpTableFailedText(Language l) {
    return Pick(l, "Failed to retrieve the ARP table.", "ARP表获取失败。");
}
inline const char* ArpConflictText(Language l) {
    return Pick(l, "The IP address conflicts with another network device. Please change the IP address.",
                "IP地址与其它网络设备冲突，请修改IP地址。");
}

}  // namespace main_texts
