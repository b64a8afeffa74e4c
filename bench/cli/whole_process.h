#pragma once

// A program run as a whole process, timed from its start to its end: its
// standard input fed from a text, its output dropped. It can run as the
// user "nobody", as a person who may not run the network helper would, or as
// another user given by its ids.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace bench_cli {

// A user to run as: its user and group ids and its supplementary groups.
struct RunAs {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

struct ProcessRun {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string input;              // standard input (at most a pipe's buffer)
    bool as_nobody = false;
    std::optional<RunAs> as_user = std::nullopt;  // when set, as_nobody aside
};

// Seconds from the start to the end; -1 when it could not start or did not
// end with status 0 (then `failure` says which).
double TimeProcess(const ProcessRun& run, std::string* failure = nullptr);

// Whether processes can be started as "nobody" here.
bool CanRunAsNobody();

}  // namespace bench_cli
