#include "platform/stop.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace platform::stop_detail {

struct State {
    std::mutex mutex;
    // Signalled each time a callback that a stop ran has returned.
    std::condition_variable callback_done;
    // Set under the mutex; read without it by the checks in worker loops.
    std::atomic<bool> requested{false};
    // Registered and not run yet; guarded by the mutex.
    std::vector<StopCallback*> callbacks;
    // The callback that the stop runs now, and the thread that runs it.
    const StopCallback* running = nullptr;
    std::thread::id runner;
};

}  // namespace platform::stop_detail

namespace platform {

bool StopToken::stop_requested() const noexcept {
    return state_ != nullptr && state_->requested.load(std::memory_order_acquire);
}

StopSource::StopSource() : state_(std::make_shared<stop_detail::State>()) {}

bool StopSource::stop_requested() const noexcept { return state_->requested.load(std::memory_order_acquire); }

bool StopSource::request_stop() {
    stop_detail::State& s = *state_;
    std::unique_lock lock(s.mutex);
    if (s.requested.load(std::memory_order_relaxed)) return false;
    s.requested.store(true, std::memory_order_release);
    s.runner = std::this_thread::get_id();
    while (!s.callbacks.empty()) {
        StopCallback* const callback = s.callbacks.back();
        s.callbacks.pop_back();
        s.running = callback;
        // Outside the lock: a callback may take locks of its own, and one
        // that is destroyed meanwhile on another thread waits below.
        lock.unlock();
        callback->wake_();
        lock.lock();
        s.running = nullptr;
        s.callback_done.notify_all();
    }
    return true;
}

StopCallback::StopCallback(const StopToken& token, std::function<void()> wake) : wake_(std::move(wake)) {
    if (token.state_ == nullptr) return;
    stop_detail::State& s = *token.state_;
    std::unique_lock lock(s.mutex);
    if (s.requested.load(std::memory_order_relaxed)) {
        lock.unlock();
        wake_();
        return;
    }
    s.callbacks.push_back(this);
    state_ = token.state_;
}

StopCallback::~StopCallback() {
    if (state_ == nullptr) return;
    stop_detail::State& s = *state_;
    std::unique_lock lock(s.mutex);
    const auto it = std::find(s.callbacks.begin(), s.callbacks.end(), this);
    if (it != s.callbacks.end()) {
        s.callbacks.erase(it);
        return;
    }
    // Taken by the stop: wait until it has returned, unless this destructor
    // runs inside it.
    if (s.runner != std::this_thread::get_id()) s.callback_done.wait(lock, [&] { return s.running != this; });
}

namespace {

// One wait: until `ready()`, the stop or the deadline, with the stop's
// wake-up registered meanwhile; it lets the lock go on its way out.
void WaitOnce(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::mutex& mutex, const StopToken& stop,
              std::optional<std::chrono::steady_clock::time_point> deadline, const std::function<bool()>& ready) {
    // The callback is registered with the lock free: it runs at once when
    // the stop came meanwhile, and it takes the lock.
    lock.unlock();
    {
        // The wake-up takes the waiter's mutex before it notifies, so a stop
        // requested after the check below waits until the waiter sleeps and
        // is never missed.
        StopCallback wake(stop, [&mutex, &cv] {
            std::lock_guard guard(mutex);
            cv.notify_all();
        });
        lock.lock();
        while (!ready() && !stop.stop_requested()) {
            if (!deadline) {
                cv.wait(lock);
            } else if (cv.wait_until(lock, *deadline) == std::cv_status::timeout) {
                break;
            }
        }
        // The callback goes while the lock is free, so that a stop running
        // it never waits for this thread.
        lock.unlock();
    }
    lock.lock();
}

}  // namespace

bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, const StopToken& stop,
               std::optional<std::chrono::steady_clock::time_point> deadline, const std::function<bool()>& ready) {
    std::mutex& mutex = *lock.mutex();
    // WaitOnce lets the lock go on its way out: another thread may then take
    // what this one waited for, and the wait goes on.
    while (!ready()) {
        if (stop.stop_requested()) return false;
        if (deadline && std::chrono::steady_clock::now() >= *deadline) return false;
        WaitOnce(cv, lock, mutex, stop, deadline, ready);
    }
    return true;
}

}  // namespace platform
