#pragma once

// The names a screen reader reads for the main window's controls that show
// no text of their own, each in the language it is asked for.

#include "platform/language.h"

#include <string>

namespace main_window_names {

// One number of an address control: "IP address, byte 1"; `byte` counts
// from 1.
inline std::string AddressByte(Language l, const char* address, int byte) {
    const std::string number = std::to_string(byte);
    if (l == Language::English) return std::string(address) + ", byte " + number;
    return std::string(address) + "，第" + number + "字节";
}

inline const char* AdapterCombo(Language l) { return Pick(l, "Network adapter", "网卡"); }
inline const char* DeviceList(Language l) { return Pick(l, "Devices found", "搜索到的设备"); }
inline const char* DeviceGroup(Language l) { return Pick(l, "Selected device", "选中的设备"); }
inline const char* LanguageCombo(Language l) { return Pick(l, "Language", "语言"); }

}  // namespace main_window_names
