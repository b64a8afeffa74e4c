#pragma once

// One ARP request, sent from a raw packet socket bound to an interface, and
// the stations that answer it: the stand-in for the classic "who has this
// address" test. The kernel keeps no neighbour entry for such an exchange,
// so the answering hardware addresses are returned.
//
// Needs CAP_NET_RAW. The socket is made in the calling thread's network
// namespace.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/udp_socket.h"
#include "platform/stop.h"

namespace platform {

using MacAddress = std::array<std::uint8_t, 6>;

// Results of a probe: a station answered, none did; any other value is the
// error number of what failed.
inline constexpr int kArpAnswered = 0;
inline constexpr int kArpNoAnswer = 67;

struct ArpProbeRequest {
    int interface_index = 0;
    Ipv4 source = 0;  // sender protocol address of the request
    Ipv4 target = 0;  // the address asked for
    // Total time to wait for a first answer; the request is repeated every
    // third of it, so that one lost frame does not decide.
    std::chrono::milliseconds timeout{1000};
    // After the first answer, go on listening this long for other stations
    // that answer for the same address (0: return at the first answer).
    std::chrono::milliseconds linger{0};
};

struct ArpProbeResult {
    int code = kArpNoAnswer;
    std::vector<MacAddress> answers;  // distinct, in the order they came
};

// Runs one probe. A stop request ends the wait at once with ECANCELED.
ArpProbeResult SendArpProbe(const ArpProbeRequest& request, platform::StopToken stop = {});

// "%02X:%02X:%02X:%02X:%02X:%02X" with the given separator.
std::string FormatMac(const MacAddress& mac, char separator = ':');

}  // namespace platform
