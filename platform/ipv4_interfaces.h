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
    bool carrier = false;         // the link has carrier (IFLA_CARRIER)
    int master = 0;               // index of the bridge or bond it is a port of, 0 for none
    // The kind of virtual interface ("veth", "bridge", "macvlan", "tun",
    // ...); empty for a hardware adapter.
    std::string kind;
    // The interface it sits on (IFLA_LINK: a VLAN's, a macvlan's; a veth's
    // peer), 0 for none; `lower_elsewhere`: that index is one of another
    // network namespace.
    int lower = 0;
    bool lower_elsewhere = false;
    std::vector<Ipv4InterfaceAddress> addresses;
};

// The kinds of interface the program offers as adapters, in the main
// window's list and to the network helper: hardware adapters (no kind),
// veth (a container's or a lab's link) and VLAN interfaces on either.
// Bridges, bonds, macvlan, vxlan, tun/tap, ifb, dummy and every other
// virtual kind are not offered; nor is loopback.
bool IsOfferedAdapter(const Ipv4Link& link);

// Fills `links` with every interface of the calling thread's network
// namespace. Returns 0, or a negative libnl error code (links is then empty).
int ListIpv4Links(std::vector<Ipv4Link>& links);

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
