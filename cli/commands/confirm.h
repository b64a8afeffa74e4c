#pragma once

// A device is what answers at its address now, not what a list or the
// command line said. Before a command serves a device it is made reachable
// (for the commands that talk to it at its address) and then asked for:
// one discovery request to its address alone, sent through the chosen
// adapter. What answers decides:
// - a list's line is served only when its MAC and type answer there;
// - a device that is written at its address, or that was named by its
//   address for a write, is served only when it is the only device that
//   answers there (devices out of the box share one address): the request
//   then listens its whole time, to hear each of them (a search of this
//   run, which listens longer, stands for it);
// - a device that does not answer fails.
// Nothing is sent to a device that is refused.

#include <string>

#include "cli/commands/command_context.h"

namespace cli {

// Empty when the device may be served, with `device` what it answered (its
// firmware version, gateway and mask fresh); a device that this run's
// search found by its MAC is taken as found. Otherwise the line's text of
// what stood in the way; nothing was sent to the device.
std::string ConfirmDevice(const CommandContext& context, const Target& target, ssdp::DeviceSlot& device,
                          platform::StopToken stop);

}  // namespace cli
