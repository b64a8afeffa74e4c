#pragma once

// Who a device is: its MAC. A device reports its MAC as text, with ':' or
// '-' between the bytes or none, in either case; the same device is the
// same MAC whatever its text. A text that is no MAC names a device by its
// bytes as a slot keeps them. Every place that asks whether two answers,
// lines or names are one device asks here.

#include <optional>
#include <string>
#include <string_view>

#include "platform/arp_packet.h"

namespace ssdp {

// A device's MAC as the device reports it: six bytes written as two hex
// digits each, with ':' or '-' between them (17 characters) or nothing
// between them (12).
std::optional<platform::MacAddress> ParseReportedMac(std::string_view text);

// The identity of the device that reports `mac`: "aa:bb:cc:dd:ee:ff" for a
// MAC, the text as a slot keeps it (its first 20 bytes) for anything else.
std::string DeviceKey(std::string_view mac);

// Whether the two texts report the same device.
bool SameDeviceMac(std::string_view a, std::string_view b);

}  // namespace ssdp
