#include "platform/link_watch.h"

#include "platform/worker.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

LinkWatch::LinkWatch(std::chrono::milliseconds fallback_period) : fallback_period_(fallback_period) {
    fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
    }
}

LinkWatch::~LinkWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool LinkWatch::Drain() {
    bool any = false;
    std::array<std::uint8_t, 16384> buffer{};
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The kernel dropped announcements for want of room: something changed.
        if (n < 0 && errno == ENOBUFS) {
            any = true;
            continue;
        }
        return any;
    }
}

bool LinkWatch::WaitForChange(const StopToken& stop, std::chrono::milliseconds settle) {
    StopCallback on_stop(stop, [this] { wake_.Signal(); });
    const int fds[2] = {fd_, wake_.Fd()};
    std::uint8_t ready[2] = {0, 0};
    bool changed = false;
    // A link that never settles (flapping) is read again at least this often.
    const auto longest = settle * 10;
    std::chrono::steady_clock::time_point first{};
    for (;;) {
        if (stop.stop_requested()) return false;
        if (changed && std::chrono::steady_clock::now() - first >= longest) return true;
        const int timeout = changed   ? static_cast<int>(settle.count())
                            : fd_ < 0 ? static_cast<int>(fallback_period_.count())
                                      : -1;
        const int n = WaitReadable(fds, ready, timeout);
        if (stop.stop_requested()) return false;
        // The wait itself failed: the caller reads again after a while
        // rather than never.
        if (n < 0) return SleepFor(stop, fallback_period_);
        if (n == 0) {
            // The settle time has passed without another announcement, or
            // the fallback period without a subscription.
            if (changed || fd_ < 0) return true;
            continue;
        }
        if (ready[0] != 0 && Drain() && !changed) {
            changed = true;
            first = std::chrono::steady_clock::now();
        }
    }
}

}  // namespace platform
