#pragma once

// Who may run the network helper (net_helper.h runs it): root, or a member
// of the group that owns the helper's file. The helper judges its caller
// against the group of its own file, read from the running program (no
// look-up of a group by name); the programs ask before they offer a step
// that needs it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

// Who runs the program: real user id, real group id and supplementary
// groups. And whether a program it starts can still gain CAP_NET_ADMIN and
// CAP_NET_RAW: a capability outside the process's bounding set is given to
// no child, root's or a file's.
struct NetHelperUser {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::vector<std::uint32_t> groups;
    bool rights_in_bounding_set = true;
};
NetHelperUser CurrentNetHelperUser();

// Root, or a member of `group` (its real or a supplementary group).
bool MayRunNetHelper(const NetHelperUser& user, std::uint32_t group);

// The group that owns the running program's file (an fstat of
// /proc/self/exe); nothing when it cannot be read.
std::optional<std::uint32_t> OwnProgramGroup();

// Whether the user can have the two network steps done: root with a helper
// in place, or a member of the helper's file group for whom the file is a
// regular file it may execute that carries CAP_NET_ADMIN and CAP_NET_RAW as
// permitted file capabilities (the helper raises them itself; no effective
// flag is needed); either way with both rights in the bounding set.
bool CanRunNetHelper(const NetHelperUser& user, const std::filesystem::path& helper);
// The same for the running program's user and NetHelperPath().
bool CanRunNetHelper();

}  // namespace platform
