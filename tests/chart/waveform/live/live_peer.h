#pragma once

// A stand-in for the streaming device on loopback: a UDP socket that takes
// the monitor's probe and sends telegrams (or anything else) back.

#include "platform/udp_socket.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace live_test {

inline const platform::Ipv4 kLoopback = platform::MakeIpv4(127, 0, 0, 1);

class LivePeer {
public:
    LivePeer();
    std::uint16_t Port() const { return socket_.LocalPort(); }
    // Waits up to two seconds for a datagram; its text, empty on time-out.
    std::string ReceiveProbe(std::uint16_t& fromPort);
    bool SendTo(const std::vector<std::uint8_t>& data, std::uint16_t port);

private:
    platform::UdpSocket socket_;
};

// A telegram whose trace t holds base + 1000 * t + i at sample i (signed);
// row 0 holds numbers the monitor does not use.
std::vector<std::uint8_t> Telegram(std::int32_t base, std::size_t size = 640);

// Calls `done` until it is true or the time is up (processing Qt events
// when an application exists); its last answer.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000);

}  // namespace live_test
