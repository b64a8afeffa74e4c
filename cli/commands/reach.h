#pragma once

// What the main window does before a debug window talks to a device: a
// device outside every network of the adapter gets a secondary address of
// the adapter in its /24 network (the window's question, answered by
// --yes), and the ARP check that no other station answers for the device's
// address.

#include <string>
#include <vector>

#include "cli/commands/command_context.h"

namespace cli {

// Empty when the device's address can be talked to (a secondary address
// added where none of the adapter's networks holds it); otherwise the
// window's text of what stood in the way.
std::string MakeReachable(const CommandContext& context, platform::Ipv4 ip, platform::StopToken stop);

// Empty when no other station than the device of this MAC answers for its
// address; otherwise the window's text. `stations`, when given, takes every
// station that answered the ARP probe for the address, each once.
std::string CheckNeighbour(const CommandContext& context, platform::Ipv4 ip, const std::string& mac,
                           platform::StopToken stop, std::vector<platform::MacAddress>* stations = nullptr);

}  // namespace cli
