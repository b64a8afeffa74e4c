#pragma once

// Runs a program (found on PATH) with its arguments and waits for it; the
// child is forked from the calling thread, so it works in that thread's
// network namespace.

#include <string>
#include <vector>

namespace test_support {

// True when the program ran and ended with status 0.
bool RunProgram(std::vector<std::string> words);

}  // namespace test_support
