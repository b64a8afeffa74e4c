#pragma once

// A link-layer socket for ARP on one interface (AF_PACKET, datagram form:
// the kernel adds and strips the Ethernet header). The probe of the address
// checks sends and reads through it; tests play stations with it.
//
// Needs CAP_NET_RAW. The socket is made in the calling thread's network
// namespace and may be used from any thread afterwards.

#include <cstddef>
#include <cstdint>

#include "platform/arp_packet.h"

namespace platform {

class PacketSocket {
public:
    enum class Wait { kReady, kTimeout, kError };

    // One packet as it was read.
    struct Packet {
        long bytes = -1;        // bytes read, -1 on failure (LastError)
        bool outgoing = false;  // sent from this host, seen on the way out
        MacAddress sender{};    // link-layer source
    };

    PacketSocket() = default;
    ~PacketSocket();
    PacketSocket(const PacketSocket&) = delete;
    PacketSocket& operator=(const PacketSocket&) = delete;

    // Opens the socket for ARP packets of the interface, which must be an
    // Ethernet one, and reads its hardware address. The socket is made with
    // no protocol, so it receives nothing until a socket filter (a classic
    // BPF program) is attached and it is bound to the interface for ARP:
    // it never sees another interface's packets. The filter passes
    // Ethernet/IPv4 ARP packets only and, where `about` is not 0, only those
    // whose sender or target address is `about`. Opening needs CAP_NET_RAW;
    // the socket keeps working without it. Returns 0 or the error number of
    // what failed.
    int OpenArp(int interface_index, Ipv4 about = 0);
    bool IsOpen() const { return fd_ >= 0; }
    const MacAddress& OwnAddress() const { return own_; }

    // Sends one ARP packet to a link-layer address (all 0xFF: broadcast).
    // Returns 0 or the error number.
    int Send(const void* data, std::size_t size, const MacAddress& destination);
    // Waits until a packet can be read, at most timeout_ms. An interrupted
    // wait counts as a time-out.
    Wait WaitReadable(int timeout_ms);
    // Reads one packet without waiting; a packet longer than the buffer is
    // cut to it. bytes -1 with LastError EAGAIN when none is there.
    Packet Receive(void* buffer, std::size_t capacity);
    void Close();

    int LastError() const { return last_error_; }

private:
    int fd_ = -1;
    int interface_index_ = 0;
    int last_error_ = 0;
    MacAddress own_{};
};

inline constexpr MacAddress kBroadcastMac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace platform
