#pragma once

// Asking a device for the firmware version it announces, as a rollout does
// after each reboot: a search to its address that carries its MAC, whose
// answer is handed to this question by the device's MAC on the listener
// that the run's exchanges share (cli/run/adapter_exchanges.h). The
// questions of many devices run side by side.

#include <chrono>
#include <optional>
#include <string>

#include "cli/commands/command_context.h"

namespace cli {

// The firmware version that the device of `target` (by its MAC) announced
// to a question sent now, heard for at most `listen`. Nothing when it did
// not answer, or when `stop` came first.
std::optional<std::string> AskVersion(const CommandContext& context, const Target& target,
                                      std::chrono::milliseconds listen, platform::StopToken stop);

}  // namespace cli
