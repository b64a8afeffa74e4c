#pragma once

// Capabilities of the calling thread and of program files, all through
// libcap: reading them, giving up those a program was started with (file
// capabilities, or ambient ones handed down by its parent), and the network
// helper's raising of one network right just around the call that needs it.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>

namespace platform {

// The capability sets of the calling thread, one bit per capability number
// (bit 12 is CAP_NET_ADMIN), as /proc/self/status shows them.
struct CapabilitySets {
    std::uint64_t effective = 0;
    std::uint64_t permitted = 0;
    std::uint64_t inheritable = 0;
    std::uint64_t ambient = 0;
    std::uint64_t bounding = 0;
};

// The calling thread's sets; a set the kernel does not report reads as 0.
CapabilitySets ReadCapabilities();

// What DropCapabilitiesOfUser did.
struct CapabilityDrop {
    // The thread held a capability: effective, permitted, inheritable or
    // ambient.
    bool held = false;
    // Those four sets are empty now in every thread of the process (also true
    // when nothing was held). False when a thread started before the call
    // still holds one: only the calling thread's sets change.
    bool dropped = true;
    // The bounding set holds nothing outside the kept capabilities now. The
    // bounding set changes only with CAP_SETPCAP in the permitted set; without
    // it the set stays as it was.
    bool bounding_narrowed = true;
};

// For a process whose real user is not root: clears the ambient set, empties
// the effective, permitted and inheritable sets and, where the kernel allows
// it, removes from the bounding set every capability outside
// keep_in_bounding. A process of root keeps its rights (nothing is done, and
// held is false). No no_new_privs: a program with file capabilities that this
// process runs later still gains its own, within the bounding set (hence the
// capabilities to keep there).
//
// Capabilities belong to a thread: call it in main before any thread starts
// and before any library loads code named by the environment.
CapabilityDrop DropCapabilitiesOfUser(std::uint64_t keep_in_bounding);

// The two rights of the network helper.
enum class NetRight { kAdmin, kRaw };

// Keeps in the calling thread's permitted set only those of `rights` it
// holds there already, and empties its effective, inheritable and ambient
// sets: nothing is in effect afterwards. An empty list clears every set.
// False when the kernel refuses.
bool KeepOnlyNetRights(std::initializer_list<NetRight> rights);

// Makes `right` the calling thread's one effective capability; it must be in
// the permitted set. False when it is not or the kernel refuses (nothing is
// in effect then). The caller clears it again with KeepOnlyNetRights right
// after the call that needs it.
bool RaiseNetRight(NetRight right);

// The capabilities a file carries (its security.capability attribute).
struct FileCapabilities {
    std::uint64_t permitted = 0;
    std::uint64_t inheritable = 0;
    // The file's effective flag: the permitted ones are in effect from exec.
    bool effective = false;
};
// Nothing when the file carries none or cannot be read.
std::optional<FileCapabilities> ReadFileCapabilities(const std::filesystem::path& file);

}  // namespace platform
