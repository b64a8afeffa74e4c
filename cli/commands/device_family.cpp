#include "cli/commands/device_family.h"

#include "device/profile/window_profile.h"
#include "device/profile/motor_port.h"
#include "discovery/model_names.h"

namespace cli {

FamilyLink FamilyLinkOf(std::string_view device_type, std::string_view firmware_version) {
    FamilyLink link;
    if (models::IsEncoderModel(device_type)) {
        link.table_type = device::WindowProfile::Encoder().table_type;
    } else if (models::IsMixedIoModel(device_type)) {
        link.table_type = device::WindowProfile::MixedIo().table_type;
    } else if (models::IsDigitalIoModel(device_type)) {
        link.table_type = device::WindowProfile::DigitalIo16().table_type;
    } else if (const int sub = models::GetMotorDriverSubModel(device_type); sub != 0) {
        link.table_type = device::motor::TableTypeForSubModel(static_cast<std::uint8_t>(sub));
        link.port = device::motor::PortForFirmware(firmware_version);
    }
    return link;
}

}  // namespace cli
