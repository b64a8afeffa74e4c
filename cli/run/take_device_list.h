#pragma once

// The step of a run that reads --devices-from and joins its devices to those
// of the command line, each device once.

#include <optional>

#include "cli/environment.h"
#include "cli/options.h"

namespace cli {

// Nothing when the devices are joined into `options`; else the exit status:
// bad input when the list is refused, a failure when an interrupt ended
// its reading (nothing sent either way).
std::optional<int> TakeDeviceList(Options& options, const Environment& env);

}  // namespace cli
