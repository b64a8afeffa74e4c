#pragma once

// A member of the group `rigset` for the benchmark's run: a user it adds and
// removes again (the group too, when the machine had none), and rigset-cli
// with its network helper laid out as the package installs them, the
// helper's file belonging to that group, so that the member's runs do the
// ARP check through the helper. Needs root.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "bench/cli/whole_process.h"

namespace bench_cli {

class GroupMember {
public:
    GroupMember();
    ~GroupMember();
    GroupMember(const GroupMember&) = delete;
    GroupMember& operator=(const GroupMember&) = delete;

    // Whether the user is there; Failure() says why not.
    bool Ok() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    gid_t Group() const { return group_; }
    // The user's ids, the group among its supplementary groups.
    RunAs User() const { return {uid_, gid_, {group_}}; }

private:
    bool added_user_ = false;
    bool added_group_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    gid_t group_ = 0;
    std::string failure_;
};

// Copies rigset-cli to <folder>/bin/ and the helper to
// <folder>/libexec/rigset/ (where rigset-cli looks for it beside itself),
// the helper owned by root and `group`, mode 0750, with CAP_NET_ADMIN and
// CAP_NET_RAW as permitted file capabilities. The copy of rigset-cli; empty
// on failure, with `failure` saying why.
std::filesystem::path InstallWithHelper(const std::filesystem::path& folder, const std::filesystem::path& cli,
                                        const std::filesystem::path& helper, gid_t group, std::string* failure);

}  // namespace bench_cli
