#pragma once

// A program run as a whole process, timed from its start to its end: its
// standard input fed from a text, its output dropped. It can run as the
// user "nobody", as a person who may not run the network helper would.

#include <string>
#include <vector>

namespace bench_cli {

struct ProcessRun {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string input;              // standard input (at most a pipe's buffer)
    bool as_nobody = false;
};

// Seconds from the start to the end; -1 when it could not start or did not
// end with status 0 (then `failure` says which).
double TimeProcess(const ProcessRun& run, std::string* failure = nullptr);

// Whether processes can be started as "nobody" here.
bool CanRunAsNobody();

}  // namespace bench_cli
