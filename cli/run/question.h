#pragma once

// The step of a run that asks before a command writes: the window's
// question, the devices it is about, and a "y" typed on the terminal.

#include <vector>

#include "cli/environment.h"
#include "cli/options.h"
#include "cli/run/targets.h"

namespace cli {

// Whether the run asks: a command that writes, without --yes.
bool AsksFirst(const Options& options);
// Whether it can: a terminal to answer on, and the list not read from it.
bool CanAsk(const Options& options, const Environment& env);
// Asks about the devices that will be served; true when the answer is yes.
bool AskBeforeWriting(const Options& options, const Environment& env, const std::vector<Target>& targets);

}  // namespace cli
