#pragma once

// The texts of opening a debug window in the language they are asked for.

#include "discovery/main_texts.h"

#include <cstdint>

namespace opening_texts {

inline const char* InvalidAdapterCaption(Language l) {
    return Pick(l, "Invalid Network Adapter Selection", "网卡选择有误");
}
inline const char* InvalidAdapterText(Language l) {
    return Pick(l, "Please select a different network adapter!", "请重选网卡!");
}
inline const char* SubnetMismatchCaption(Language l) { return Pick(l, "Subnet Mismatch", "网段不一致"); }
inline const char* SubnetMismatchText(Language l) {
    return Pick(l,
                "Do you want to automatically add a secondary IP address? \n"
                " This operation requires administrator privileges.",
                "是否要自动添加辅助IP？此操作需要管理员权限。");
}
inline const char* AllocationCanceledCaption(Language l) { return Pick(l, "Allocation Canceled", "取消分配"); }
inline const char* AllocationCanceledText(Language l) {
    return Pick(l, "The user canceled the allocation of the secondary IP address.", "用户取消分配辅助IP地址。");
}
// The caption of a new window: the device type, then this.
inline const char* DebugWindowSuffix(Language l) { return Pick(l, " Debug Window", " 调试窗口"); }

inline const char* MulticastText(Language l) {
    return Pick(l, "Invalid configuration: IP address cannot be a multicast address!",
                "设定值非法，地址不能为组播地址！");
}
// Why a device address that is not unicast is refused, by its first byte.
inline const char* NotUnicastText(Language l, std::uint8_t first) {
    switch (first) {
        case 0:
            return main_texts::Range0Text(l);
        case 127:
            return main_texts::Range127Text(l);
        case 255:
            return main_texts::Range255Text(l);
        default:
            return MulticastText(l);
    }
}

}  // namespace opening_texts
