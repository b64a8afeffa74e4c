#pragma once

// The lock that makes the helper's calls on this machine run one after
// another: an flock on the lock file the package makes
// (platform::net_helper::kLockPath), the same file for every program file
// that runs, so that a call of the old program and one of the new share it
// while an upgrade replaces the helper. The file must be root's, in folders
// only root may write; it is readable by root and the helper's group, so a
// member of the group can hold the lock too, and it is waited for only as
// long as the caller allows (kLockWaitMs at most); a call that does not get
// it by then is refused as busy. The lock ends with the process.

#include <chrono>
#include <string>

namespace nethelper {

class CallLock {
public:
    enum class Outcome { kHeld, kBusy, kFailed, kUntrusted };

    // Waits at most `wait` for the lock on the file at `path`.
    static CallLock Take(const char* path, std::chrono::milliseconds wait);

    CallLock(CallLock&& other) noexcept;
    CallLock& operator=(CallLock&&) = delete;
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;
    ~CallLock();

    Outcome outcome() const { return outcome_; }
    // kFailed: the error number.
    int error() const { return error_; }
    // kUntrusted: why the file is not root's alone.
    const std::string& why() const { return why_; }

private:
    CallLock(int fd, Outcome outcome, int error, std::string why = {})
        : fd_(fd), outcome_(outcome), error_(error), why_(std::move(why)) {}
    int fd_ = -1;
    Outcome outcome_ = Outcome::kFailed;
    int error_ = 0;
    std::string why_;
};

}  // namespace nethelper
