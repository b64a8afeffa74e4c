#pragma once

// One ARP request, sent from a packet socket bound to an interface, and the
// stations that answer it: the stand-in for the classic "who has this
// address" test. The kernel keeps no neighbour entry for such an exchange,
// so the answering hardware addresses are returned.
//
// Needs CAP_NET_RAW. The socket is made in the calling thread's network
// namespace.

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/arp_packet.h"
#include "platform/udp_socket.h"
#include "platform/stop.h"

namespace platform {

// Results of a probe: a station answered, none did; any other value is the
// error number of what failed.
inline constexpr int kArpAnswered = 0;
inline constexpr int kArpNoAnswer = 67;

struct ArpProbeRequest {
    int interface_index = 0;
    // Sender protocol address of the request. 0.0.0.0 makes it a probe of an
    // address this host would take (RFC 5227): another station's probe for
    // the same address counts as an answer then.
    Ipv4 source = 0;
    Ipv4 target = 0;  // the address asked for
    // The probe's window. The request is repeated every third of it while
    // the probe listens, so that one lost frame does not decide.
    std::chrono::milliseconds timeout{1000};
    // false: the probe ends at the first answer. true: it listens for the
    // whole window and keeps every station that answers, so that a second
    // station on the address is heard whichever answers first.
    bool all_answers = false;
    // 0: requests go out every third of the window for all of it. Else at
    // most this many, a third of the window apart, and after the last the
    // probe listens at least `listen_after_last` (the window grows when it
    // is shorter), so that a station that answers the last one is heard.
    int max_requests = 0;
    std::chrono::milliseconds listen_after_last{0};
};

struct ArpProbeResult {
    int code = kArpNoAnswer;
    std::vector<MacAddress> answers;  // distinct, in the order they came
};

// Runs one probe. A station answers with any ARP packet, request or reply,
// whose sender address is the target, from a hardware address other than the
// adapter's own. A stop request ends the wait at once with ECANCELED.
ArpProbeResult SendArpProbe(const ArpProbeRequest& request, platform::StopToken stop = {});

class PacketSocket;
// Sends one ARP announcement of `address` (RFC 5227: a request whose sender
// and target address are both the address) on the socket, broadcast. 0, or
// the error number.
int SendArpAnnouncement(PacketSocket& socket, Ipv4 address);

// The same on a socket the caller opened (OpenArp) for the request's
// interface, so that the right to open it is needed only for that step.
ArpProbeResult SendArpProbe(PacketSocket& socket, const ArpProbeRequest& request, platform::StopToken stop = {});

}  // namespace platform
