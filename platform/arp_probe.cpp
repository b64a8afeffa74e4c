#include "platform/arp_probe.h"

#include <arpa/inet.h>
#include <net/if_arp.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// An Ethernet/IPv4 ARP packet as it stands on the wire after the link header.
struct ArpPacket {
    std::uint16_t hardware_type;
    std::uint16_t protocol_type;
    std::uint8_t hardware_length;
    std::uint8_t protocol_length;
    std::uint16_t operation;
    std::uint8_t sender_mac[6];
    std::uint8_t sender_ip[4];
    std::uint8_t target_mac[6];
    std::uint8_t target_ip[4];
} __attribute__((packed));
static_assert(sizeof(ArpPacket) == 28);

class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

ArpProbeResult Failure(int error) {
    ArpProbeResult r;
    r.code = error != 0 ? error : EIO;
    return r;
}

}  // namespace

std::string FormatMac(const MacAddress& mac, char separator) {
    char text[18];
    // NOLINTNEXTLINE(cert-err33-c): six bytes and five separators fill 18 bytes exactly
    std::snprintf(text, sizeof text, "%02X%c%02X%c%02X%c%02X%c%02X%c%02X", mac[0], separator, mac[1], separator, mac[2],
                  separator, mac[3], separator, mac[4], separator, mac[5]);
    return text;
}

ArpProbeResult SendArpProbe(const ArpProbeRequest& request, platform::StopToken stop) {
    using Clock = std::chrono::steady_clock;
    if (request.interface_index <= 0) return Failure(ENODEV);

    FdGuard fd(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP)));
    if (fd.get() < 0) return Failure(errno);

    // The interface's own hardware address is the request's sender.
    ifreq ifr{};
    if (::if_indextoname(static_cast<unsigned>(request.interface_index), ifr.ifr_name) == nullptr) {
        return Failure(errno);
    }
    if (::ioctl(fd.get(), SIOCGIFHWADDR, &ifr) != 0) return Failure(errno);
    if (ifr.ifr_hwaddr.sa_family != ARPHRD_ETHER) return Failure(EOPNOTSUPP);
    MacAddress own{};
    std::memcpy(own.data(), ifr.ifr_hwaddr.sa_data, 6);

    sockaddr_ll bind_to{};
    bind_to.sll_family = AF_PACKET;
    bind_to.sll_protocol = htons(ETH_P_ARP);
    bind_to.sll_ifindex = request.interface_index;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&bind_to), sizeof bind_to) != 0) return Failure(errno);

    ArpPacket out{};
    out.hardware_type = htons(ARPHRD_ETHER);
    out.protocol_type = htons(ETH_P_IP);
    out.hardware_length = 6;
    out.protocol_length = 4;
    out.operation = htons(ARPOP_REQUEST);
    std::memcpy(out.sender_mac, own.data(), 6);
    std::memcpy(out.sender_ip, &request.source, 4);
    std::memcpy(out.target_ip, &request.target, 4);

    sockaddr_ll broadcast = bind_to;
    broadcast.sll_halen = 6;
    std::memset(broadcast.sll_addr, 0xFF, 6);

    auto send_request = [&]() -> int {
        if (::sendto(fd.get(), &out, sizeof out, 0, reinterpret_cast<sockaddr*>(&broadcast), sizeof broadcast) < 0) {
            return errno;
        }
        return 0;
    };

    const auto start = Clock::now();
    auto deadline = start + request.timeout;
    const auto resend_every = std::max(request.timeout / 3, std::chrono::milliseconds(1));
    auto next_send = start;
    ArpProbeResult result;
    for (;;) {
        if (stop.stop_requested()) return Failure(ECANCELED);
        auto now = Clock::now();
        if (now >= deadline) break;
        if (result.answers.empty() && now >= next_send) {
            if (int error = send_request(); error != 0) return Failure(error);
            next_send = now + resend_every;
        }
        auto wait_until = std::min(deadline, result.answers.empty() ? next_send : deadline);
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wait_until - now).count();
        pollfd p{fd.get(), POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(wait, 0, 50)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Failure(errno);
        }
        if (ready == 0) continue;

        ArpPacket in{};
        sockaddr_ll from{};
        socklen_t from_length = sizeof from;
        const ssize_t n =
            ::recvfrom(fd.get(), &in, sizeof in, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &from_length);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return Failure(errno);
        }
        if (static_cast<std::size_t>(n) < sizeof in || from.sll_pkttype == PACKET_OUTGOING) continue;
        if (ntohs(in.hardware_type) != ARPHRD_ETHER || ntohs(in.protocol_type) != ETH_P_IP || in.hardware_length != 6 ||
            in.protocol_length != 4 || ntohs(in.operation) != ARPOP_REPLY) {
            continue;
        }
        if (std::memcmp(in.sender_ip, &request.target, 4) != 0) continue;
        MacAddress station{};
        std::memcpy(station.data(), in.sender_mac, 6);
        if (std::find(result.answers.begin(), result.answers.end(), station) != result.answers.end()) continue;
        if (result.answers.empty()) deadline = Clock::now() + request.linger;
        result.answers.push_back(station);
    }
    result.code = result.answers.empty() ? kArpNoAnswer : kArpAnswered;
    return result;
}

}  // namespace platform
