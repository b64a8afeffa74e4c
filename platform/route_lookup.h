#pragma once

// The kernel's own answer to "which route would carry traffic to this
// address": an RTM_GETROUTE request with RTM_F_FIB_MATCH, so that the policy
// rules and every table they name take part, as for real traffic. Works in
// the calling thread's network namespace; needs no right.

#include "platform/udp_socket.h"

namespace platform {

struct RouteLookup {
    // 0: `table`, `prefix_length` and `type` tell the route that matched.
    // ENETUNREACH: no rule and no route carries the address. Any other
    // error number: the kernel refused the lookup (EACCES for a `prohibit`,
    // EHOSTUNREACH for an `unreachable`, EINVAL for a `blackhole` rule or
    // route), or it could not be asked.
    int error = 0;
    unsigned table = 0;
    int prefix_length = 0;
    unsigned type = 0;  // RTN_UNICAST, ...
};

RouteLookup LookUpIpv4Route(Ipv4 destination);

// The lookup's route is the main table's default route (a unicast route of
// prefix 0 in table main).
bool IsMainDefaultRoute(const RouteLookup& lookup);

}  // namespace platform
