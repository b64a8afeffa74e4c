#include "helper/net_helper_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "helper/root_file_trust.h"

namespace nethelper {

namespace {

// How often a waiting call tries again.
constexpr std::chrono::milliseconds kRetry{10};

}  // namespace

CallLock CallLock::Take(const char* path, std::chrono::milliseconds wait) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return CallLock(-1, Outcome::kFailed, errno);
    // Another file in its place would be another lock.
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        (void)close(fd);
        return CallLock(-1, Outcome::kFailed, error);
    }
    std::string why = WhyFileUntrusted(fd, st);
    if (why.empty()) why = WhyFoldersUntrusted(path);
    if (!why.empty()) {
        (void)close(fd);
        return CallLock(-1, Outcome::kUntrusted, 0, "the lock " + std::string(path) + ": " + why);
    }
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

CallLock::CallLock(CallLock&& other) noexcept
    : fd_(other.fd_), outcome_(other.outcome_), error_(other.error_), why_(std::move(other.why_)) {
    other.fd_ = -1;
}

CallLock::~CallLock() {
    if (fd_ >= 0) (void)close(fd_);
}

}  // namespace nethelper
