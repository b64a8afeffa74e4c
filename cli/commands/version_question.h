#pragma once

// Asking devices for the firmware version they announce, as a rollout does
// after each reboot. The questions of all devices of a run share their
// searches: a search is answered by every device that hears it, so while one
// device's question listens, the others wait for their turn (see
// cli/run/exchange_gate.h) and then find their answer among what it heard.

#include <chrono>
#include <optional>
#include <string>

#include "cli/commands/command_context.h"

namespace cli {

// The firmware version that the device of `target` (by its MAC) announced
// to a search that began at `since` or later: one heard by another
// device's question, else that of a search of its own, heard for at most
// `listen`. Nothing when it did not answer, or when `stop` came first.
std::optional<std::string> AskVersion(const CommandContext& context, const Target& target,
                                      std::chrono::milliseconds listen, std::chrono::steady_clock::time_point since,
                                      platform::StopToken stop);

}  // namespace cli
