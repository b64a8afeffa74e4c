#pragma once

// What the main window does before a debug window talks to a device: a
// device outside every network of the adapter gets a secondary address of
// the adapter in its /24 network (the window's question, answered by
// --yes), and the ARP check that no other station answers for the device's
// address.

#include <string>

#include "cli/commands/command_context.h"

namespace cli {

// Empty when the device may be talked to; otherwise the window's text of
// what stood in the way.
std::string MakeReachable(const CommandContext& context, const Target& target, platform::StopToken stop);

}  // namespace cli
