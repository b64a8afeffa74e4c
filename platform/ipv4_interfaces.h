#pragma once

// The machine's network interfaces with their IPv4 addresses, read from the
// kernel over rtnetlink (libnl-route-3), in the kernel's order: interfaces by
// index, addresses in the order the kernel lists them.

#include <string>
#include <vector>

#include "platform/udp_socket.h"

namespace platform {

struct Ipv4InterfaceAddress {
    Ipv4 address = 0;
    Ipv4 mask = 0;
    int prefix_length = 0;
    Ipv4 broadcast = 0;  // 0 when the address has none
};

struct Ipv4Link {
    int index = 0;
    std::string name;
    std::string alias;  // the interface alias ("ip link set NAME alias TEXT"), often empty
    bool up = false;
    bool loopback = false;
    bool broadcast = false;       // IFF_BROADCAST
    bool point_to_point = false;  // IFF_POINTOPOINT
    bool ethernet = false;        // Ethernet hardware addresses (ARPHRD_ETHER)
    std::vector<Ipv4InterfaceAddress> addresses;
};

// Fills `links` with every interface of the calling thread's network
// namespace. Returns 0, or a negative libnl error code (links is then empty).
int ListIpv4Links(std::vector<Ipv4Link>& links);

// One IPv4 route of any routing table but the local one (which holds the
// machine's own and broadcast addresses): its destination network.
struct Ipv4Route {
    Ipv4 destination = 0;   // network byte order
    int prefix_length = 0;  // 0: a default route
    unsigned table = 0;
};

// Fills `routes` with the IPv4 routes of the calling thread's network
// namespace. Returns 0, or a negative libnl error code (routes is then
// empty).
int ListIpv4Routes(std::vector<Ipv4Route>& routes);

// Name of the driver behind an interface ("veth", "e1000e", ...), as ethtool
// reports it; empty when the interface has none or cannot be asked.
std::string LinkDriverName(const std::string& interface_name);

// Text of a libnl error code.
std::string NetlinkErrorText(int code);

// Index of the interface that holds the IPv4 address, 0 when none does or the
// list cannot be read.
int InterfaceIndexOfAddress(Ipv4 address);

// The mask of a prefix length (0..32), network byte order.
Ipv4 PrefixMask(int prefix_length);

}  // namespace platform
