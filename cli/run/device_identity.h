#pragma once

// When two names of a device are the same device: the one rule by which a
// list's lines are merged and the named devices are matched to the search's
// answers. Two names that both carry a MAC are the same device when the MACs
// are one device's (discovery/device_key.h, the rule of the run's table, the
// confirmation and the shared-address check too), whatever their addresses
// (devices out of the box share one); otherwise they are when both carry the
// same IP address.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/options.h"
#include "discovery/device_table.h"

namespace cli {

bool HasMac(const DeviceId& device);
bool HasIp(const DeviceId& device);
bool SameDevice(const DeviceId& a, const DeviceId& b);

// A search's answer as a known device.
DeviceId FoundDevice(const ssdp::DeviceSlot& slot);

// Names of devices by position, for finding the same device among many in
// constant time: a list of 346,000 lines is merged in linear time.
class DeviceIndex {
public:
    void Add(const DeviceId& device, std::size_t position);
    // The positions that may hold the same device (by MAC, by address), in
    // ascending order; the caller confirms each with SameDevice, as a
    // position may have changed its device since it was added.
    std::vector<std::size_t> Candidates(const DeviceId& device) const;

private:
    std::unordered_map<std::string, std::vector<std::size_t>> by_mac_;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> by_ip_;       // every name with an address
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> by_ip_only_;  // names without a MAC
};

}  // namespace cli
