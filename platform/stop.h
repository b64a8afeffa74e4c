#pragma once

// Stop requests for worker threads: a source that the owner stops, tokens
// that the worker checks and waits on, and callbacks that a stop runs to end
// a wait that no condition variable can end (a poll() on a wake-up event).
// The names of the members follow std::stop_source and std::stop_token.
//
// The state is one mutex and one condition variable of our own, so the race
// detector sees every step of a stop whole: what a callback does is ordered
// after its registration and before its removal like any other locked code,
// and a race inside a callback is reported. (libstdc++'s own stop state hands
// its callbacks over under a spin lock that the detector cannot pair, and
// could only be used with suppressions that hide every race in a callback.)

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

namespace stop_detail {
struct State;
}

// A view of a stop. A default-made token is never stopped.
class StopToken {
public:
    StopToken() = default;
    bool stop_requested() const noexcept;
    // False for a token that nothing can stop.
    bool stop_possible() const noexcept { return state_ != nullptr; }

private:
    friend class StopSource;
    friend class StopCallback;
    explicit StopToken(std::shared_ptr<stop_detail::State> state) : state_(std::move(state)) {}
    std::shared_ptr<stop_detail::State> state_;
};

class StopSource {
public:
    StopSource();
    StopToken get_token() const { return StopToken(state_); }
    bool stop_requested() const noexcept;
    // Requests the stop and runs the callbacks registered until then on this
    // thread, one after another, outside the state's lock. True for the call
    // that made the request, false when the stop was already requested.
    bool request_stop();

private:
    std::shared_ptr<stop_detail::State> state_;
};

// Runs `wake` once when the token's stop is requested: at once, on this
// thread, when it already was; otherwise on the thread that requests it.
// Once the destructor has returned, `wake` is not running and never runs.
class StopCallback {
public:
    StopCallback(const StopToken& token, std::function<void()> wake);
    ~StopCallback();
    StopCallback(const StopCallback&) = delete;
    StopCallback& operator=(const StopCallback&) = delete;

private:
    friend class StopSource;
    std::shared_ptr<stop_detail::State> state_;
    std::function<void()> wake_;
};

// Waits on `cv`, whose mutex `lock` holds, until `ready()` is true, the stop
// is requested or, if given, the deadline passes. Returns `ready()`, read
// under the lock at the end: false only after a stop or at the deadline.
// Like any wait on a condition variable it releases the lock in between.
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, const StopToken& stop,
               std::optional<std::chrono::steady_clock::time_point> deadline, const std::function<bool()>& ready);

inline bool Wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, const StopToken& stop,
                 const std::function<bool()>& ready) {
    return WaitUntil(cv, lock, stop, std::nullopt, ready);
}

inline bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, const StopToken& stop,
                    std::chrono::steady_clock::duration limit, const std::function<bool()>& ready) {
    return WaitUntil(cv, lock, stop, std::chrono::steady_clock::now() + limit, ready);
}

}  // namespace platform
