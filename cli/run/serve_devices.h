#pragma once

// The step of a run that serves its devices: the command's task for each,
// run in parallel within the limits, each device's result written as it
// ends, the progress drawn on a terminal, the summary last.

#include "cli/commands/command_context.h"

namespace cli {

// The exit status of the report: 0 every device succeeded, 1 otherwise.
int ServeDevices(CommandContext& context);

}  // namespace cli
