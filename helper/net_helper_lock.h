#pragma once

// The lock that makes the helper's calls on this machine run one after
// another: an flock on the helper's own program file, which every caller
// opens the same way and none can replace (root owns it and its folder). A
// caller can still hold it (it may open the file), so it is waited for only
// kLockWaitMs; a call that does not get it by then is refused as busy.
// The lock ends with the process.

#include <chrono>

namespace nethelper {

class CallLock {
public:
    enum class Outcome { kHeld, kBusy, kFailed };

    // Waits at most `wait` for the lock.
    static CallLock Take(std::chrono::milliseconds wait);

    CallLock(CallLock&& other) noexcept;
    CallLock& operator=(CallLock&&) = delete;
    CallLock(const CallLock&) = delete;
    CallLock& operator=(const CallLock&) = delete;
    ~CallLock();

    Outcome outcome() const { return outcome_; }
    // kFailed: the error number.
    int error() const { return error_; }

private:
    CallLock(int fd, Outcome outcome, int error) : fd_(fd), outcome_(outcome), error_(error) {}
    int fd_ = -1;
    Outcome outcome_ = Outcome::kFailed;
    int error_ = 0;
};

}  // namespace nethelper
