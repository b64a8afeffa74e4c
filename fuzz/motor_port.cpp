// Firmware texts from discovery answers choose the motor driver's port:
// any text, however long, gives one of the two ports without overflow.

#include "device/profile/motor_port.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int port = device::motor::PortForFirmware(text);
    if (port != device::motor::kLegacyPort && port != device::motor::kDefaultPort) std::abort();
    // The comparison is symmetric and every text equals itself.
    if (device::motor::SameVersion(text, "1.0.2") != device::motor::SameVersion("1.0.2", text)) std::abort();
    if (!device::motor::SameVersion(text, text)) std::abort();
    return 0;
}
