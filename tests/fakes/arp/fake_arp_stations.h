#pragma once

// Stations that answer ARP requests for one IPv4 address, played on one
// interface of a network namespace (normally "dev0" of
// netns_fixture::VethPair). The address must not be one the namespace owns,
// or its kernel answers too.
//
// Every request for the address is answered by each station in turn, in the
// order they were given, each after its own delay (counted from the
// request); stations with equal delays answer back to back in their order.
// The answers go to the asker's hardware address. Requests for other
// addresses are ignored.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net_namespace.h"
#include "platform/packet_socket.h"

namespace fake_arp {

struct Station {
    platform::MacAddress mac{};
    std::chrono::milliseconds delay{0};
};

class FakeArpStations {
public:
    FakeArpStations(const platform::NetNamespace& ns, std::string link, platform::Ipv4 address,
                    std::vector<Station> stations);
    ~FakeArpStations();
    FakeArpStations(const FakeArpStations&) = delete;
    FakeArpStations& operator=(const FakeArpStations&) = delete;

    // The first `count` requests for the address are heard but not
    // answered (a station that answers only a later probe). Call before
    // Start.
    void IgnoreFirstRequests(std::size_t count) { ignored_ = count; }

    // Opens the socket on the link in the namespace and starts answering.
    bool Start(std::string* error);
    // Stops and joins the thread; also done by the destructor.
    void Stop();

    // Requests for the address heard so far, and answers sent.
    std::size_t Requests() const;
    std::size_t Answers() const;
    // Waits until `count` requests have been heard, at most timeout.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> bytes;
        platform::MacAddress to{};
    };
    void Run();
    void Answer(const std::uint8_t* request, std::size_t size);

    const platform::NetNamespace& ns_;
    std::string link_;
    platform::Ipv4 address_;
    std::vector<Station> stations_;
    std::size_t ignored_ = 0;
    platform::PacketSocket socket_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<Pending> pending_;  // the answering thread's own

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::size_t requests_ = 0;
    std::size_t answers_ = 0;
};

}  // namespace fake_arp
