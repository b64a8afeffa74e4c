#pragma once

// A device that this run's search did not find (a list's line, which goes
// stale whenever a device is swapped or readdressed) is asked for first:
// one discovery request to its address alone, and the device is served
// only when what answers there has the MAC and type the line gave.

#include <string>

#include "cli/commands/command_context.h"

namespace cli {

// Empty when the device may be served, with `device` what it answered (its
// firmware version fresh); a device of this run's search is taken as found.
// Otherwise the line's text of what stood in the way; nothing was sent to
// the device.
std::string ConfirmDevice(const CommandContext& context, const Target& target, ssdp::DeviceSlot& device,
                          platform::StopToken stop);

}  // namespace cli
