#pragma once

// IPv4 UDP sockets with the multicast options that device discovery needs,
// and the dotted-decimal conversions of IPv4 addresses.
//
// Addresses (type Ipv4) are 32-bit values in network byte order, as they
// stand in a sockaddr_in; ports are in host byte order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Ipv4 = std::uint32_t;

// Strict dotted decimal: four numbers 0..255 joined by dots (inet_pton).
std::optional<Ipv4> ParseIpv4(std::string_view text);
// The classic lenient conversion (inet_addr): "10.1" and hex forms are read
// too; a text that does not convert gives all bits set.
Ipv4 ClassicIpv4(const std::string& text);
// "a.b.c.d".
std::string FormatIpv4(Ipv4 address);
// Builds an address from its four bytes in written order (a.b.c.d).
Ipv4 MakeIpv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);

// The system's description of an error number.
std::string ErrorNumberText(int error);

class UdpSocket {
public:
    enum class Wait { kReady, kTimeout, kError };

    // What recvmsg told about one datagram.
    struct Datagram {
        long bytes = -1;          // bytes read, -1 on failure
        bool truncated = false;   // the datagram did not fit the buffer
        int interface_index = 0;  // interface it arrived on (0: unknown)
        Ipv4 destination = 0;     // the address it was sent to (0: unknown)
        Ipv4 sender = 0;
        std::uint16_t sender_port = 0;
    };

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Every call returns false on failure and keeps the error number, which
    // LastError() returns until the next failure.
    bool Open();
    bool IsOpen() const { return fd_ >= 0; }
    bool SetNonBlocking();
    bool SetReuseAddress();
    bool Bind(Ipv4 address, std::uint16_t port);
    // Fixes the peer: only its datagrams are received from then on.
    bool Connect(Ipv4 address, std::uint16_t port);
    // IP_ADD_MEMBERSHIP with the group and the interface given by its address.
    bool JoinGroup(Ipv4 group, Ipv4 interface_address);
    // IP_MULTICAST_ALL: with false the socket only gets the groups it joined.
    bool SetMulticastAll(bool on);
    // IP_PKTINFO, so that ReceiveFrom reports the arrival interface and the
    // address a datagram was sent to.
    bool SetReceivePacketInfo();
    bool SetMulticastLoop(bool on);
    // IP_RECVERR: a send the kernel could not queue (ENOBUFS) fails instead
    // of passing in silence, and ICMP reports of the peer's network queue up
    // for DrainErrors().
    bool SetReceiveErrors();
    // Reads the queued ICMP reports (IP_RECVERR) and forgets them: how many
    // there were.
    int DrainErrors();
    // The receive buffer: SO_RCVBUF, which the system caps at its ceiling
    // (net.core.rmem_max), or with `force` SO_RCVBUFFORCE, which passes the
    // ceiling and needs CAP_NET_ADMIN.
    bool SetReceiveBuffer(int bytes, bool force);
    // The receive buffer's size as the kernel reports it: twice what was
    // asked, for its bookkeeping. -1 on failure.
    int ReceiveBufferSize();
    // Datagrams that the kernel dropped for this socket since it was opened
    // (its receive buffer was full), read at any time: the counter that
    // SO_RXQ_OVFL would hand out with the next datagram only. -1 on failure.
    long DroppedDatagrams();
    bool SetMulticastInterface(Ipv4 address);
    // IP_UNICAST_IF: datagrams to a single address leave by this interface,
    // whatever route the routing table has for the address (a destination
    // outside every network of the interface counts as on its link). Needs
    // no capability.
    bool SetUnicastInterface(int interface_index);
    bool SendTo(const void* data, std::size_t size, Ipv4 address, std::uint16_t port);
    Datagram ReceiveFrom(void* buffer, std::size_t capacity);
    // Waits until a datagram can be read, at most timeout_ms. An interrupted
    // wait counts as a time-out; a closed socket is an error.
    Wait WaitReadable(int timeout_ms);
    // Wakes a thread that waits on the socket (shutdown), keeps it open.
    void Shutdown();
    void Close();

    Ipv4 LocalAddress() const;
    std::uint16_t LocalPort() const;
    int LastError() const { return last_error_; }
    int Handle() const { return fd_; }

private:
    bool Fail();

    int fd_ = -1;
    int last_error_ = 0;
};

}  // namespace platform
