#pragma once

// A device is what answered the run's search, where it answered: the run
// resolved each target against that table (targets.h), and a line or an
// address that names no device there, or a shared address that a command
// may not use, was refused before anything was sent. What remains before a
// command serves a device is its address: a command that talks to the
// device at its address makes the address reachable first, and holds the
// ARP table against the MAC the device answered with. A list's line that no
// search looked up (a read of listed devices) is asked at its address then:
// the device that answers there must be the line's, and no other station
// may answer ARP for the address.

#include <string>

#include "cli/commands/command_context.h"

namespace cli {

// Empty when the device may be served, with `device` what it answered to the
// run's search or at its address (its firmware version, gateway and mask). Otherwise the
// line's text of what stood in the way; nothing was sent to the device.
std::string ConfirmDevice(const CommandContext& context, const Target& target, ssdp::DeviceSlot& device,
                          platform::StopToken stop);

}  // namespace cli
