#pragma once

// The kernel's IPv4 neighbour table (the ARP table), read and changed over
// rtnetlink (libnl-route-3), in the calling thread's network namespace.

#include <string>
#include <vector>

#include "platform/arp_probe.h"
#include "platform/udp_socket.h"

namespace platform {

struct Ipv4Neighbour {
    int interface_index = 0;
    Ipv4 address = 0;
    MacAddress hardware_address{};  // all zero while the entry has none
    int state = 0;                  // NUD_* bits of the kernel
};

// Fills `rows` with every IPv4 entry, sorted by interface index and then by
// address. Returns 0, or a negative libnl error code (rows is then empty).
int ListIpv4Neighbours(std::vector<Ipv4Neighbour>& rows);

// Gives the existing entry of that interface and address a new hardware
// address (a permanent entry stays permanent, any other becomes reachable).
// Returns 0, or the kernel's error number.
int ReplaceNeighbourHardwareAddress(int interface_index, Ipv4 address, const MacAddress& mac);

}  // namespace platform
