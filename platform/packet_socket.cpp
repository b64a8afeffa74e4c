#include "platform/packet_socket.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

static_assert(kEtherTypeArp == ETH_P_ARP);

PacketSocket::~PacketSocket() { Close(); }

int PacketSocket::OpenArp(int interface_index) {
    Close();
    if (interface_index <= 0) return last_error_ = ENODEV;
    const int fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP));
    if (fd < 0) return last_error_ = errno;
    auto fail = [&](int error) {
        ::close(fd);
        return last_error_ = error != 0 ? error : EIO;
    };
    ifreq ifr{};
    if (::if_indextoname(static_cast<unsigned>(interface_index), ifr.ifr_name) == nullptr) return fail(errno);
    if (::ioctl(fd, SIOCGIFHWADDR, &ifr) != 0) return fail(errno);
    if (ifr.ifr_hwaddr.sa_family != ARPHRD_ETHER) return fail(EOPNOTSUPP);
    std::memcpy(own_.data(), ifr.ifr_hwaddr.sa_data, own_.size());

    sockaddr_ll bind_to{};
    bind_to.sll_family = AF_PACKET;
    bind_to.sll_protocol = htons(ETH_P_ARP);
    bind_to.sll_ifindex = interface_index;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&bind_to), sizeof bind_to) != 0) return fail(errno);
    fd_ = fd;
    interface_index_ = interface_index;
    return 0;
}

int PacketSocket::Send(const void* data, std::size_t size, const MacAddress& destination) {
    if (fd_ < 0) return last_error_ = EBADF;
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(ETH_P_ARP);
    to.sll_ifindex = interface_index_;
    to.sll_halen = static_cast<unsigned char>(destination.size());
    std::memcpy(to.sll_addr, destination.data(), destination.size());
    if (::sendto(fd_, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) return last_error_ = errno;
    return 0;
}

PacketSocket::Wait PacketSocket::WaitReadable(int timeout_ms) {
    if (fd_ < 0) {
        last_error_ = EBADF;
        return Wait::kError;
    }
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    if (r < 0) {
        if (errno == EINTR) return Wait::kTimeout;
        last_error_ = errno;
        return Wait::kError;
    }
    if (r == 0) return Wait::kTimeout;
    if ((p.revents & (POLLNVAL | POLLERR)) != 0) {
        last_error_ = (p.revents & POLLNVAL) != 0 ? EBADF : EIO;
        return Wait::kError;
    }
    return Wait::kReady;
}

PacketSocket::Packet PacketSocket::Receive(void* buffer, std::size_t capacity) {
    Packet packet;
    if (fd_ < 0) {
        last_error_ = EBADF;
        return packet;
    }
    sockaddr_ll from{};
    socklen_t from_length = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &from_length);
    if (n < 0) {
        last_error_ = errno;
        return packet;
    }
    packet.bytes = static_cast<long>(n);
    packet.outgoing = from.sll_pkttype == PACKET_OUTGOING;
    if (from.sll_halen == packet.sender.size()) std::memcpy(packet.sender.data(), from.sll_addr, packet.sender.size());
    return packet;
}

void PacketSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
