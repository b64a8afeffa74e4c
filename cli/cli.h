#pragma once

// The command-line program as a library: one run of rigset-cli with its
// arguments (without the program's name) in an environment. Returns the
// exit status: 0 every device succeeded, 1 any failed, 2 bad input (then
// nothing was sent to any device).

#include <string>
#include <vector>

#include "cli/environment.h"

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;

int RunCli(const std::vector<std::string>& args, const Environment& env);

}  // namespace cli
