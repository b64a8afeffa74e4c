#pragma once

// Adding an IPv4 address to an interface with RTM_NEWADDR over rtnetlink
// (libnl-route-3): no shell, no command line. Needs CAP_NET_ADMIN; works in
// the calling thread's network namespace.

#include "platform/udp_socket.h"

namespace platform {

// Adds address/prefix_length with its broadcast address (the host bits all
// set) to the interface, as "ip addr add A/N brd + dev IF" does. Returns 0
// once the kernel has acknowledged it, else the kernel's error number (for
// example EEXIST, EPERM, ENODEV).
int AddIpv4Address(int interface_index, Ipv4 address, int prefix_length);

// Takes address/prefix_length off the interface again, as "ip addr del A/N
// dev IF" does. 0 once the kernel has acknowledged it, else its error number.
int DeleteIpv4Address(int interface_index, Ipv4 address, int prefix_length);

}  // namespace platform
