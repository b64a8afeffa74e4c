#include "helper/net_helper_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace nethelper {

namespace {

// How often a waiting call tries again.
constexpr std::chrono::milliseconds kRetry{10};

}  // namespace

CallLock CallLock::Take(std::chrono::milliseconds wait) {
    // The running program's file, whatever its path says now.
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return CallLock(-1, Outcome::kFailed, errno);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return CallLock(fd, Outcome::kHeld, 0);
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            (void)close(fd);
            return CallLock(-1, Outcome::kFailed, error);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            (void)close(fd);
            return CallLock(-1, Outcome::kBusy, 0);
        }
        std::this_thread::sleep_for(kRetry);
    }
}

CallLock::CallLock(CallLock&& other) noexcept : fd_(other.fd_), outcome_(other.outcome_), error_(other.error_) {
    other.fd_ = -1;
}

CallLock::~CallLock() {
    if (fd_ >= 0) (void)close(fd_);
}

}  // namespace nethelper
