#pragma once

// Giving up the capabilities a program was started with (file capabilities,
// or ambient ones handed down by its parent).

#include <cstdint>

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

}  // namespace platform
