#pragma once

// The checks of a new device IP address before it is sent to the device:
// not the address it has already (then nothing is checked), not one of the
// PC's own addresses, not 0.x, 127.x or 255.x, and no station answering an
// ARP request for it. Each failed check shows its box. The ARP request
// waits, so the checks run on the command thread.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "discovery/arp_check.h"
#include "platform/language.h"
#include "platform/box_request.h"
#include "platform/stop.h"

struct ApplyCheckInput {
    std::string new_ip;                             // USER_ARGUMENT2
    std::string device_ip;                          // the selected device's current address
    std::vector<platform::Ipv4> adapter_addresses;  // every address of every adapter
    int interface_index = 0;                        // the chosen adapter
    platform::Ipv4 source = 0;                      // its last listed address
    Language language = Language::Chinese;
    std::chrono::milliseconds probe_timeout{1000};
};

using BoxService = std::function<void(const platform::BoxRequest&)>;

// True when the address may be sent.
bool CheckNewDeviceAddress(const ApplyCheckInput& input, const hostnet::ArpProbe& probe, const BoxService& box,
                           platform::StopToken stop = {});
