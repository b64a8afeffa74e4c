#pragma once

// What the debug window of a device's family would use: the parameter table
// type and the Modbus port, from the type and firmware the device reported.

#include <string_view>

namespace cli {

struct FamilyLink {
    int table_type = 0;  // 0: no parameter table
    int port = 50002;
};

FamilyLink FamilyLinkOf(std::string_view device_type, std::string_view firmware_version);

}  // namespace cli
