#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <linux/sock_diag.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/descriptor_range.h"

namespace platform {

std::optional<Ipv4> ParseIpv4(std::string_view text) {
    if (text.size() > 15) return std::nullopt;
    char buf[16] = {};
    std::memcpy(buf, text.data(), text.size());
    if (std::strlen(buf) != text.size()) return std::nullopt;
    in_addr a{};
    if (inet_pton(AF_INET, buf, &a) != 1) return std::nullopt;
    return a.s_addr;
}

Ipv4 ClassicIpv4(const std::string& text) { return inet_addr(text.c_str()); }

std::string FormatIpv4(Ipv4 address) {
    in_addr a{};
    a.s_addr = address;
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

Ipv4 MakeIpv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return htonl((std::uint32_t{a} << 24) | (std::uint32_t{b} << 16) | (std::uint32_t{c} << 8) | d);
}

std::string ErrorNumberText(int error) {
    char buf[256] = {};
    // GNU strerror_r returns the text, which may or may not be buf.
    return strerror_r(error, buf, sizeof buf);
}

namespace {
sockaddr_in MakeAddress(Ipv4 address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(port);
    return sa;
}
}  // namespace

UdpSocket::~UdpSocket() { Close(); }

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)), last_error_(other.last_error_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        last_error_ = other.last_error_;
    }
    return *this;
}

bool UdpSocket::Fail() {
    last_error_ = errno;
    return false;
}

bool UdpSocket::Open() {
    Close();
    // Waited on with poll(): the numbers below FD_SETSIZE stay for libmodbus.
    fd_ = KeepAboveSelectRange(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    return fd_ >= 0 || Fail();
}

bool UdpSocket::SetNonBlocking() {
    int flags = ::fcntl(fd_, F_GETFL, 0);
    if (flags < 0) return Fail();
    return ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0 || Fail();
}

bool UdpSocket::SetReuseAddress() {
    int one = 1;
    return ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 || Fail();
}

bool UdpSocket::Bind(Ipv4 address, std::uint16_t port) {
    sockaddr_in sa = MakeAddress(address, port);
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 || Fail();
}

bool UdpSocket::Connect(Ipv4 address, std::uint16_t port) {
    sockaddr_in sa = MakeAddress(address, port);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 || Fail();
}

bool UdpSocket::JoinGroup(Ipv4 group, Ipv4 interface_address) {
    ip_mreq m{};
    m.imr_multiaddr.s_addr = group;
    m.imr_interface.s_addr = interface_address;
    return ::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) == 0 || Fail();
}

bool UdpSocket::SetMulticastAll(bool on) {
    int v = on ? 1 : 0;
    return ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_ALL, &v, sizeof v) == 0 || Fail();
}

bool UdpSocket::SetReceivePacketInfo() {
    int one = 1;
    return ::setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &one, sizeof one) == 0 || Fail();
}

bool UdpSocket::SetMulticastLoop(bool on) {
    unsigned char v = on ? 1 : 0;
    return ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, &v, sizeof v) == 0 || Fail();
}

bool UdpSocket::SetReceiveBuffer(int bytes, bool force) {
    return ::setsockopt(fd_, SOL_SOCKET, force ? SO_RCVBUFFORCE : SO_RCVBUF, &bytes, sizeof bytes) == 0 || Fail();
}

int UdpSocket::ReceiveBufferSize() {
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0) {
        Fail();
        return -1;
    }
    return bytes;
}

long UdpSocket::DroppedDatagrams() {
    std::uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof info;
    if (::getsockopt(fd_, SOL_SOCKET, SO_MEMINFO, info, &length) != 0) {
        Fail();
        return -1;
    }
    if (length < (SK_MEMINFO_DROPS + 1) * sizeof info[0]) {
        last_error_ = EINVAL;
        return -1;
    }
    return static_cast<long>(info[SK_MEMINFO_DROPS]);
}

bool UdpSocket::SetMulticastInterface(Ipv4 address) {
    in_addr a{};
    a.s_addr = address;
    return ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a) == 0 || Fail();
}

bool UdpSocket::SetUnicastInterface(int interface_index) {
    // The option takes the index in network byte order.
    const std::uint32_t index = htonl(static_cast<std::uint32_t>(interface_index));
    return ::setsockopt(fd_, IPPROTO_IP, IP_UNICAST_IF, &index, sizeof index) == 0 || Fail();
}

bool UdpSocket::SendTo(const void* data, std::size_t size, Ipv4 address, std::uint16_t port) {
    sockaddr_in sa = MakeAddress(address, port);
    ssize_t n = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (n < 0) return Fail();
    if (static_cast<std::size_t>(n) != size) {
        last_error_ = EMSGSIZE;
        return false;
    }
    return true;
}

bool UdpSocket::SetReceiveErrors() {
    const int on = 1;
    return ::setsockopt(fd_, IPPROTO_IP, IP_RECVERR, &on, sizeof on) == 0 || Fail();
}

int UdpSocket::DrainErrors() {
    int count = 0;
    for (;;) {
        std::uint8_t data[64];
        alignas(cmsghdr) char control[512];
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        if (::recvmsg(fd_, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return count;
        ++count;
    }
}

UdpSocket::Datagram UdpSocket::ReceiveFrom(void* buffer, std::size_t capacity) {
    Datagram d;
    sockaddr_in from{};
    iovec iov{buffer, capacity};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(fd_, &msg, 0);
    if (n < 0) {
        Fail();
        return d;
    }
    d.bytes = n;
    d.truncated = (msg.msg_flags & MSG_TRUNC) != 0;
    d.sender = from.sin_addr.s_addr;
    d.sender_port = ntohs(from.sin_port);
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            d.interface_index = info.ipi_ifindex;
            d.destination = info.ipi_addr.s_addr;
        }
    }
    return d;
}

UdpSocket::Wait UdpSocket::WaitReadable(int timeout_ms) {
    if (fd_ < 0) {
        last_error_ = EBADF;
        return Wait::kError;
    }
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r < 0) {
        if (errno == EINTR) return Wait::kTimeout;
        Fail();
        return Wait::kError;
    }
    if (r == 0) return Wait::kTimeout;
    if (p.revents & POLLNVAL) {
        last_error_ = EBADF;
        return Wait::kError;
    }
    return Wait::kReady;
}

void UdpSocket::Shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void UdpSocket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

Ipv4 UdpSocket::LocalAddress() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return sa.sin_addr.s_addr;
}

std::uint16_t UdpSocket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

}  // namespace platform
