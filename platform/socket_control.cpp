#include "platform/socket_control.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/descriptor_range.h"

namespace platform {

bool ShutdownSocket(int fd) {
    if (fd < 0) return false;
    return ::shutdown(fd, SHUT_RDWR) == 0;
}

void CloseSocket(int fd) {
    if (fd >= 0) ::close(fd);
}

int OpenTcpSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int tos = IPTOS_LOWDELAY;
    ::setsockopt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof tos);
    return fd;
}

int ConnectTcp(int fd, std::uint32_t address, int port, int timeout_ms, int wake_fd) {
    if (fd < 0 || port < 0 || port > 65535) return EINVAL;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = address;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
    if (errno != EINPROGRESS && errno != EINTR) return errno;

    pollfd pfds[2] = {{fd, POLLOUT, 0}, {wake_fd, POLLIN, 0}};
    const nfds_t count = wake_fd >= 0 ? 2 : 1;
    int rc = 0;
    do {
        rc = ::poll(pfds, count, timeout_ms < 0 ? -1 : timeout_ms);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return errno;
    if (rc == 0) return ETIMEDOUT;
    if (count == 2 && (pfds[1].revents & POLLIN)) return ECANCELED;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
    if (error != 0) return error;
    // Writable without an error, but shut down meanwhile: no connection.
    return (pfds[0].revents & (POLLHUP | POLLERR)) ? ECONNABORTED : 0;
}

int MillisecondsSinceAckReceived(int fd) {
    tcp_info info{};
    socklen_t len = sizeof info;
    if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return -1;
    if (len < offsetof(tcp_info, tcpi_last_ack_recv) + sizeof info.tcpi_last_ack_recv) return -1;
    if (info.tcpi_last_ack_recv > static_cast<std::uint32_t>(INT_MAX)) return -1;
    return static_cast<int>(info.tcpi_last_ack_recv);
}

int SendBytes(int fd, std::span<const std::uint8_t> bytes, int timeout_ms) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        pollfd room{fd, POLLOUT, 0};
        if (::poll(&room, 1, timeout_ms) <= 0) return -1;
    }
    return static_cast<int>(sent);
}

int SocketLocalPort(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_port);
    return -1;
}

int WaitReadable(std::span<const int> fds, std::span<std::uint8_t> ready, int timeout_ms) {
    if (ready.size() < fds.size()) return -1;
    std::vector<pollfd> pfds;
    pfds.reserve(fds.size());
    for (int fd : fds) pfds.push_back(pollfd{fd, POLLIN, 0});
    for (auto& r : ready) r = 0;
    const int rc = ::poll(pfds.data(), pfds.size(), timeout_ms < 0 ? -1 : timeout_ms);
    if (rc < 0) return errno == EINTR ? 0 : -1;
    int count = 0;
    for (std::size_t i = 0; i < pfds.size(); ++i) {
        if (pfds[i].fd >= 0 && (pfds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
            ready[i] = 1;
            ++count;
        }
    }
    return count;
}

// Waited on with poll(): the numbers below FD_SETSIZE stay for libmodbus.
WakeEvent::WakeEvent() : fd_(KeepAboveSelectRange(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))) {}

WakeEvent::~WakeEvent() { CloseSocket(fd_); }

void WakeEvent::Signal() {
    if (fd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
}

void WakeEvent::Clear() {
    if (fd_ < 0) return;
    std::uint64_t value = 0;
    [[maybe_unused]] auto n = ::read(fd_, &value, sizeof value);
}

}  // namespace platform
