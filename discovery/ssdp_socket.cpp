#include "discovery/ssdp_socket.h"

#include <linux/capability.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/capabilities.h"
#include "platform/ipv4_interfaces.h"
#include "platform/os_version.h"

namespace ssdp {

NetworkInterface::NetworkInterface(std::string name, std::string address_text, std::string mask_text) {
    record_.address = platform::ClassicIpv4(address_text);
    record_.mask = platform::ClassicIpv4(mask_text);
    record_.name = std::move(name);
    record_.address_text = std::move(address_text);
    record_.mask_text = std::move(mask_text);
}

NetworkInterface::NetworkInterface(std::string name, Ipv4 address, Ipv4 mask) {
    record_.name = std::move(name);
    record_.address = address;
    record_.mask = mask;
    record_.address_text = platform::FormatIpv4(address);
    record_.mask_text = platform::FormatIpv4(mask);
}

bool NetworkInterface::operator==(const NetworkInterface& other) const {
    return record_.name == other.record_.name && record_.address == other.record_.address &&
           record_.mask == other.record_.mask;
}

void EnsureWinsock() {}

bool UpdateNetworkInterfaces(InterfaceList& list) {
    EnsureWinsock();
    std::vector<platform::Ipv4Link> links;
    int err = platform::ListIpv4Links(links);
    if (err != 0) {
        throw std::runtime_error("Call to GetAdaptersAddresses failed with error: " + std::to_string(err) + " (" +
                                 platform::NetlinkErrorText(err) + ")");
    }
    InterfaceList fresh;
    fresh.emplace_back("localhost", "127.0.0.1", "255.0.0.0");
    for (const platform::Ipv4Link& link : links) {
        if (link.loopback) continue;
        if (link.addresses.empty()) {
            fresh.emplace_back(link.name, "0.0.0.0", "0.0.0.0");
            continue;
        }
        for (const platform::Ipv4InterfaceAddress& a : link.addresses) {
            fresh.emplace_back(link.name, platform::FormatIpv4(a.address), platform::FormatIpv4(a.mask));
        }
    }
    if (fresh == list) return false;
    list = std::move(fresh);
    return true;
}

std::string SocketErrorText(int error) { return platform::ErrorNumberText(error) + " (" + std::to_string(error) + ")"; }

std::string SocketErrorText() { return SocketErrorText(errno); }

std::pair<std::string, std::string> GetOsVersion() {
    static const std::pair<std::string, std::string> version = [] {
        platform::KernelVersion v = platform::RunningKernelVersion();
        return std::make_pair(std::string("Windows"), std::to_string(v.major) + "." + std::to_string(v.minor));
    }();
    return version;
}

namespace {

constexpr std::size_t kReadAtOnce = 4096;

// The process may pass the system's ceiling of receive buffers.
bool MayPassBufferCeiling() { return (platform::ReadCapabilities().effective >> CAP_NET_ADMIN & 1) != 0; }

}  // namespace

int MulticastSocket::OpenListener(Ipv4 group_address, std::uint16_t port, Ipv4 local_address, int receive_buffer) {
    EnsureWinsock();
    Close();
    if (port == 0) {
        last_error_ = EINVAL;
        return -1;
    }
    group_address_ = group_address;
    port_ = port;
    local_address_ = local_address;
    // A socket bound to a unicast address gets no multicast datagrams here:
    // bind the wildcard address and filter by the arrival interface instead.
    interface_index_ = platform::InterfaceIndexOfAddress(local_address);
    bool ok = interface_index_ != 0;
    if (!ok) last_error_ = EADDRNOTAVAIL;
    ok = ok && socket_.Open() && socket_.SetNonBlocking() && socket_.SetReuseAddress() && socket_.Bind(0, port) &&
         socket_.JoinGroup(group_address, local_address) && socket_.SetMulticastAll(false) &&
         socket_.SetReceivePacketInfo();
    if (!ok) {
        if (interface_index_ != 0) last_error_ = socket_.LastError();
        int kept = last_error_;
        Close();
        last_error_ = kept;
        return -1;
    }
    // A burst of answers waits in the kernel until it is read: what the
    // buffer cannot hold is dropped. A buffer that stays smaller is no
    // failure (the drops are counted and said).
    const bool force = MayPassBufferCeiling();
    if (!socket_.SetReceiveBuffer(receive_buffer, force) && force)
        (void)socket_.SetReceiveBuffer(receive_buffer, false);
    receive_buffer_ = socket_.ReceiveBufferSize();
    receive_buffer_wanted_ = 2 * receive_buffer;
    return 0;
}

std::pair<bool, Message> MulticastSocket::Receive() {
    if (!socket_.IsOpen() || port_ == 0) throw std::runtime_error("invalid state of multicast port");
    char buffer[kReceiveBufferSize] = {};
    platform::UdpSocket::Datagram d = socket_.ReceiveFrom(buffer, sizeof buffer);
    if (!Taken(d)) return {false, Message()};
    return Parse(std::string(buffer, static_cast<std::size_t>(d.bytes)));
}

bool MulticastSocket::Taken(const platform::UdpSocket::Datagram& d) const {
    return d.bytes > 0 && !d.truncated && static_cast<std::size_t>(d.bytes) < kReceiveBufferSize &&
           d.interface_index == interface_index_;
}

std::size_t MulticastSocket::ReceiveWaiting(std::deque<std::string>& datagrams) {
    if (!socket_.IsOpen() || port_ == 0) throw std::runtime_error("invalid state of multicast port");
    char buffer[kReceiveBufferSize];
    std::size_t read = 0;
    // Bounded, for a flood that never pauses.
    while (read < kReadAtOnce) {
        platform::UdpSocket::Datagram d = socket_.ReceiveFrom(buffer, sizeof buffer);
        if (d.bytes < 0) return read;  // nothing waits (or the socket failed: the next wait says so)
        ++read;
        if (Taken(d)) datagrams.emplace_back(buffer, static_cast<std::size_t>(d.bytes));
    }
    return read;
}

std::pair<bool, Message> MulticastSocket::Parse(const std::string& datagram) const {
    std::pair<bool, Message> result{false, Message()};
    Message& m = result.second;
    m.receive_time = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::memcpy(m.local_address, &local_address_, 4);
    result.first = ParseMessage(m, datagram.data(), datagram.size());
    return result;
}

long MulticastSocket::Dropped() { return socket_.IsOpen() ? socket_.DroppedDatagrams() : -1; }

void MulticastSocket::SendFrom(const char* data, Ipv4 local_address, std::uint16_t port) const {
    if (data == nullptr) throw std::runtime_error("invalid data");
    SendFromTo(data, local_address, group_address_, port);
}

void MulticastSocket::SendFromTo(const std::string& data, Ipv4 local_address, Ipv4 to, std::uint16_t port) const {
    const std::size_t size = std::strlen(data.c_str());
    if (size == 0) throw std::runtime_error("invalid data size");
    // A closed record has no group: sending to 0.0.0.0 would reach this host.
    if (group_address_ == 0 || port_ == 0 || to == 0) throw std::runtime_error("invalid state of multicast port");
    platform::UdpSocket s;
    if (!s.Open()) {
        throw SendFailure("create socket failed, errno = " + SocketErrorText(s.LastError()), s.LastError());
    }
    if (!s.Bind(local_address, 0)) {
        throw SendFailure("bind to address " + platform::FormatIpv4(local_address) +
                              " failed, errno =  " + SocketErrorText(s.LastError()),
                          s.LastError());
    }
    if (!s.SetMulticastLoop(true)) {
        throw std::runtime_error("setsockopt IP_MULTICAST_LOOP failed, errno = " + SocketErrorText(s.LastError()));
    }
    if (!s.SetMulticastInterface(local_address)) {
        throw std::runtime_error("setsockopt IP_MULTICAST_IF failed, errno = " + SocketErrorText(s.LastError()));
    }
    // A request to one station leaves by the adapter of the local address,
    // whatever route the routing table has for the station: a device out of
    // the box sits outside every network of the host, and a default route
    // would carry the request (and the MAC it names) to another network.
    if (to != group_address_) {
        const int index = platform::InterfaceIndexOfAddress(local_address);
        if (index == 0 || !s.SetUnicastInterface(index)) {
            throw std::runtime_error("setsockopt IP_UNICAST_IF for " + platform::FormatIpv4(local_address) +
                                     " failed, errno = " + SocketErrorText(index == 0 ? EADDRNOTAVAIL : s.LastError()));
        }
    }
    if (!s.SendTo(data.c_str(), size, to, port)) {
        throw SendFailure("sendto " + platform::FormatIpv4(local_address) + ":" + std::to_string(port) +
                              " for multicast address " + platform::FormatIpv4(to) + ":" + std::to_string(port) +
                              " failed, errno = " + SocketErrorText(s.LastError()),
                          s.LastError());
    }
}

platform::UdpSocket::Wait MulticastSocket::WaitReadable(int timeout_ms) {
    platform::UdpSocket::Wait w = socket_.WaitReadable(timeout_ms);
    if (w == platform::UdpSocket::Wait::kError) last_error_ = socket_.LastError();
    return w;
}

void MulticastSocket::Close() {
    socket_.Close();
    group_address_ = 0;
    port_ = 0;
    local_address_ = 0;
    interface_index_ = 0;
    last_error_ = 0;
    receive_buffer_ = 0;
    receive_buffer_wanted_ = 0;
}

}  // namespace ssdp
