#pragma once

// The reference: a thread with a plain libmodbus connection that runs the
// window's poll-cycle requests in the same order with the same pause, and
// nothing else.

#include "bench/window_poll/thread_cpu.h"
#include "bench/window_poll/window_kinds.h"
#include "platform/worker.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace window_poll {

class PlainPollLoop {
public:
    PlainPollLoop(const WindowKind& kind, const std::string& address);
    // Stops and joins the thread, then closes the connection.
    ~PlainPollLoop();
    PlainPollLoop(const PlainPollLoop&) = delete;
    PlainPollLoop& operator=(const PlainPollLoop&) = delete;

    // Connected and one cycle done.
    bool Polling() const { return polling_.load() && clock_->Known(); }
    bool Failed() const { return failed_.load(); }
    std::optional<double> CpuSeconds() const { return clock_->Seconds(); }

private:
    void Run(const platform::StopToken& stop, const PlainCycle& cycle, const std::string& address, int port);

    std::shared_ptr<ThreadCpuClock> clock_ = std::make_shared<ThreadCpuClock>();
    std::atomic<bool> polling_{false};
    std::atomic<bool> failed_{false};
    platform::Worker thread_;
};

}  // namespace window_poll
