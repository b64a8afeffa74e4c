#pragma once

// Adding an IPv4 address to an interface with RTM_NEWADDR over rtnetlink
// (libnl-route-3): no shell, no command line. Needs CAP_NET_ADMIN; works in
// the calling thread's network namespace.

#include <cstdint>
#include <string>

#include "platform/udp_socket.h"

namespace platform {

// An address's lifetime that never ends.
inline constexpr std::uint32_t kAddressForever = 0xFFFFFFFFu;

// Adds address/prefix_length with its broadcast address (the host bits all
// set) to the interface, as "ip addr add A/N brd + dev IF" does; with a
// lifetime of `lifetime_seconds` (valid and preferred), after which the
// kernel itself deletes it, unless KeepIpv4Address makes it last. Returns 0
// once the kernel has acknowledged it, else the kernel's error number (for
// example EEXIST, EPERM, ENODEV).
int AddIpv4Address(int interface_index, Ipv4 address, int prefix_length,
                   std::uint32_t lifetime_seconds = kAddressForever);

// Makes an address added with a lifetime last ("ip addr change ... valid_lft
// forever"). The kernel adds it anew should it be gone. 0, or the kernel's
// error number.
int KeepIpv4Address(int interface_index, Ipv4 address, int prefix_length);

// Takes address/prefix_length off the interface again, as "ip addr del A/N
// dev IF" does. 0 once the kernel has acknowledged it, else its error number.
int DeleteIpv4Address(int interface_index, Ipv4 address, int prefix_length);

// Takes address/prefix_length off the interface `name` (of that index)
// and no other address: where the kernel would delete with a primary
// address every secondary one of its network (promote_secondaries 0), the
// interface's setting is turned on for that one deletion and put back
// after, so that they stay. 0, or the error number of the step that
// failed; `restored`, when given, says whether the setting is as it was.
int DeleteIpv4AddressAlone(int interface_index, const std::string& name, Ipv4 address, int prefix_length,
                           bool* restored = nullptr);

}  // namespace platform
