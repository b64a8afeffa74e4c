#pragma once

// Address conflicts: the ARP probe that asks who uses an address, and the
// check of the neighbour (ARP) table for a second station that answers for
// a device's address.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/arp_probe.h"
#include "platform/neighbours.h"
#include "platform/stop.h"

namespace hostnet {

using platform::Ipv4;

// Runs one ARP probe; through the network helper by default, a script in
// tests.
using ArpProbe = std::function<platform::ArpProbeResult(const platform::ArpProbeRequest&, platform::StopToken)>;
ArpProbe SystemArpProbe();

// Reads the neighbour table; returns 0 or a negative error code.
using NeighbourReader = std::function<int(std::vector<platform::Ipv4Neighbour>&)>;
NeighbourReader SystemNeighbourReader();

// 1 the row holds the device (its IP with the device's MAC, letters in any
// case), -1 the device's IP with another MAC, 0 another address or a row
// without a hardware address.
int CompareArpEntry(const platform::Ipv4Neighbour& row, const std::string& device_mac, const std::string& device_ip);

enum class ArpTableVerdict { kPass, kConflict, kUnreadable };

struct ArpTableCheckRequest {
    int interface_index = 0;
    Ipv4 source = 0;  // the adapter's last listed address
    Ipv4 target = 0;  // the address the opening will talk to
    std::string device_ip;
    std::string device_mac;
    // The probe's window: every station that answers within it is heard
    // (one request, about 100 ms of answers).
    std::chrono::milliseconds probe_timeout{100};
};

// Sends one probe to the target and listens for its whole window: any
// station with another MAC than the device's that answers is a conflict,
// whichever answered first. Then the kernel's neighbour table: the first row
// that holds the device's IP decides. A probe that could not be sent
// decides nothing by itself. `stations`, when given, takes every station
// that answered the probe (the device's own MAC among them), each once.
ArpTableVerdict CheckArpTable(const ArpTableCheckRequest& request, const ArpProbe& probe,
                              const NeighbourReader& neighbours, platform::StopToken stop = {},
                              std::vector<platform::MacAddress>* stations = nullptr);

// Gives the neighbour entry of that interface and address the hardware
// address "%02X-%02X-%02X-%02X-%02X-%02X". 1 done, 0 no such entry, -1 a
// failure; one line on the standard streams tells which.
int UpdateArpEntry(int interface_index, const std::string& ip, const std::string& mac);

// Reads "XX?XX?XX?XX?XX?XX" (hex digits in any case, any one separator).
bool ParseMac(const std::string& text, char separator, platform::MacAddress& mac);

}  // namespace hostnet
