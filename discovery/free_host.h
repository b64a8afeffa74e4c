#pragma once

// Reaching a device outside the adapter's networks: whether an adapter
// already has an address in the device's /24 network, and the search for a
// free host number there for a secondary address. Used by the main window's
// opening of a debug window and by rigset-cli alike.

#include <array>
#include <cstdint>
#include <functional>

#include "discovery/adapter_table.h"
#include "platform/arp_probe.h"
#include "platform/stop.h"

namespace hostnet {

using Ipv4Bytes = std::array<std::uint8_t, 4>;

// Host numbers tried, in this order, when the adapter's own host number is
// taken in the device's network.
inline constexpr int kFirstFreeHost = 10;
inline constexpr int kLastFreeHost = 229;

// Not 0.x, 127.x, 224.0.0.0/4 or 255.x.
bool IsUnicastDeviceAddress(const Ipv4Bytes& device);
// Whether one of the adapter's addresses shares the device's first three bytes.
bool SharesNetwork(const AdapterRecord& adapter, const Ipv4Bytes& device);
Ipv4Bytes Bytes(platform::Ipv4 address);

// The search for a free host number in the device's network: first the
// adapter's own host number (unless it is 0 or 255), then 10 to 229, each
// with one ARP request, until one is not answered. `code` is the last
// request's result: platform::kArpNoAnswer with the free `candidate`,
// platform::kArpAnswered when every number is taken, any other value an
// error of the request that ended the search.
struct FreeHost {
    int code = platform::kArpAnswered;
    platform::Ipv4 candidate = 0;
};
using ProbeTarget = std::function<int(platform::Ipv4 target, platform::StopToken stop)>;
FreeHost FindFreeHost(const Ipv4Bytes& device, std::uint8_t own_host, const ProbeTarget& probe,
                      platform::StopToken stop);

}  // namespace hostnet
