#pragma once

// CPU time of one thread, readable from any thread while that thread runs.

#include <atomic>
#include <ctime>
#include <optional>

namespace window_poll {

// CPU seconds of the calling thread.
double OwnThreadCpuSeconds();

// A thread publishes its CPU clock here once (Capture, from that thread);
// others read it while the thread is alive.
class ThreadCpuClock {
public:
    // From the thread to be measured; later calls do nothing.
    void Capture();
    bool Known() const { return known_.load(std::memory_order_acquire); }
    // CPU seconds of the captured thread; empty before Capture.
    std::optional<double> Seconds() const;

private:
    clockid_t clock_{};
    std::atomic<bool> known_{false};
};

}  // namespace window_poll
