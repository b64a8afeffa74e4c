#include "platform/packet_socket.h"

#include <arpa/inet.h>
#include <linux/filter.h>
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
#include <vector>

#include "platform/descriptor_range.h"

namespace platform {

static_assert(kEtherTypeArp == ETH_P_ARP);

namespace {

constexpr sock_filter Statement(std::uint16_t code, std::uint32_t k) { return sock_filter{code, 0, 0, k}; }
constexpr sock_filter Jump(std::uint16_t code, std::uint32_t k, std::uint8_t if_true, std::uint8_t if_false) {
    return sock_filter{code, if_true, if_false, k};
}

// The socket filter: the packet as a datagram socket receives it, from the
// ARP header on. Ethernet hardware (1), IPv4 (0x0800), address lengths 6
// and 4; with `about`, a sender (offset 14) or target (offset 24) address
// equal to it. Everything else is dropped before it is queued.
std::vector<sock_filter> ArpFilter(Ipv4 about) {
    constexpr std::uint32_t kKeep = 0xFFFF;
    std::vector<sock_filter> program = {
        Statement(BPF_LD | BPF_H | BPF_ABS, 0),
        Jump(BPF_JMP | BPF_JEQ | BPF_K, 1, 1, 0),
        Statement(BPF_RET | BPF_K, 0),
        Statement(BPF_LD | BPF_H | BPF_ABS, 2),
        Jump(BPF_JMP | BPF_JEQ | BPF_K, ETH_P_IP, 1, 0),
        Statement(BPF_RET | BPF_K, 0),
        Statement(BPF_LD | BPF_H | BPF_ABS, 4),
        Jump(BPF_JMP | BPF_JEQ | BPF_K, 0x0604, 1, 0),
        Statement(BPF_RET | BPF_K, 0),
    };
    if (about != 0) {
        // BPF loads words in network order, as the address is kept.
        const std::uint32_t word = ntohl(about);
        program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, 14));
        program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, word, 3, 0));
        program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, 24));
        program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, word, 1, 0));
        program.push_back(Statement(BPF_RET | BPF_K, 0));
    }
    program.push_back(Statement(BPF_RET | BPF_K, kKeep));
    return program;
}

}  // namespace

PacketSocket::~PacketSocket() { Close(); }

int PacketSocket::OpenArp(int interface_index, Ipv4 about) {
    Close();
    if (interface_index <= 0) return last_error_ = ENODEV;
    // Protocol 0: nothing is received before the bind below.
    // Waited on with poll(): the numbers below FD_SETSIZE stay for libmodbus.
    const int fd = KeepAboveSelectRange(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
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

    std::vector<sock_filter> filter = ArpFilter(about);
    sock_fprog program{};
    program.len = static_cast<unsigned short>(filter.size());
    program.filter = filter.data();
    if (::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0) return fail(errno);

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
