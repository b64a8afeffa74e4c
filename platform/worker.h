#pragma once

// A stoppable worker thread. The owner starts it with a function that takes a
// StopToken, and stops it by requesting a stop and joining. Waits inside the
// worker use SleepFor so that a stop ends them at once. The thread runs with
// an alternate signal stack of its own (CrashStackGuard, crash_report.h).

#include <chrono>
#include <functional>
#include <thread>

#include "platform/stop.h"

namespace platform {

class Worker {
public:
    Worker() = default;
    ~Worker() { Stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the thread; a thread that is still running is stopped first.
    void Start(std::function<void(StopToken)> body);
    void RequestStop();
    // Waits for the thread to end; harmless when it never started.
    void Join();
    void Stop() {
        RequestStop();
        Join();
    }
    // Lets a thread that is still running end on its own; its body must then
    // hold nothing of its owner's.
    void Detach() {
        if (thread_.joinable()) thread_.detach();
    }
    bool Joinable() const { return thread_.joinable(); }
    StopToken Token() const { return stop_.get_token(); }
    platform::StopSource StopSource() { return stop_; }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    platform::StopSource stop_;
    std::thread thread_;
};

// Waits for the given time or until a stop is requested. Returns true when the
// full time passed, false when the wait ended because of the stop.
bool SleepFor(StopToken stop, std::chrono::milliseconds duration);

}  // namespace platform
