#pragma once

// `find`: the devices that answer a search, as the main window's list shows
// them (a table), or one JSON object a line that --devices-from takes back.

#include "cli/environment.h"
#include "cli/options.h"
#include "cli/run/targets.h"

namespace cli {

// The exit status.
int RunFind(const Options& options, const Environment& env, const Adapter& adapter);

}  // namespace cli
