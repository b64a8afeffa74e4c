#pragma once

// The kernel's IPv4 routing as a whole: every policy rule and every route
// of every table, read with rtnetlink dumps (RTM_GETRULE, RTM_GETROUTE), so
// that a caller can judge where any traffic may go, whatever its user,
// mark, incoming interface or type of service. Works in the calling
// thread's network namespace; needs no right.

#include <vector>

#include "platform/udp_socket.h"

namespace platform {

// One policy rule (`ip rule`). Only what tells which traffic it can take
// by destination, and what it does with it, is kept: its other selectors
// (source, user, mark, interfaces, type of service, ...) may match some
// traffic, whatever they say.
struct PolicyRule {
    unsigned action = 1;   // FR_ACT_TO_TBL, FR_ACT_GOTO, FR_ACT_NOP, FR_ACT_BLACKHOLE, ...
    unsigned table = 0;    // FR_ACT_TO_TBL: the table it looks up
    Ipv4 destination = 0;  // network byte order; with destination_length 0, every address
    int destination_length = 0;
    bool inverted = false;  // `not`: it takes the traffic its selectors do not match
    // The table's routes of this prefix length or shorter are not used
    // (`suppress_prefixlength`); -1 for none.
    int suppress_prefix_length = -1;
    bool l3mdev = false;  // looks up the table of the VRF device traffic came through
};

// One route of one table (`ip route show table all`).
struct TableRoute {
    unsigned table = 0;
    Ipv4 destination = 0;  // network byte order
    int destination_length = 0;
    unsigned type = 0;      // RTN_UNICAST, RTN_LOCAL, RTN_BLACKHOLE, RTN_THROW, ...
    unsigned protocol = 0;  // RTPROT_KERNEL for the routes of an interface's address, ...
    int output_index = 0;   // the interface it leaves by; 0 for none or several
};

struct Ipv4Routing {
    std::vector<PolicyRule> rules;
    std::vector<TableRoute> routes;
};

// Reads every IPv4 rule and route, every part of each dump, as one
// reading no change of a rule or route met (one that a change met is read
// again). Returns 0, or the error number of the dump that failed, EAGAIN
// when the rules and routes never held still long enough (`routing` is
// then incomplete and must not be used).
int ReadIpv4Routing(Ipv4Routing& routing);

}  // namespace platform
