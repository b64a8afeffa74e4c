#pragma once

// One debug window opened on one device the way the main window opens it
// (create, caption, show, link texts, start), shown on the offscreen
// platform; its communication thread's CPU clock is taken from the thread's
// own pauses. Closing goes through the window's OnCancel.

#include "bench/window_poll/thread_cpu.h"
#include "bench/window_poll/window_kinds.h"

#include <memory>
#include <optional>
#include <string>

namespace window_poll {

class WindowSession {
public:
    WindowSession(const WindowKind& kind, const std::string& address);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    bool Polling() const;
    // CPU seconds of the communication thread; empty until it has paused once.
    std::optional<double> CommCpuSeconds() const { return comm_clock_->Seconds(); }

private:
    std::unique_ptr<device::DebugWindowFrame> window_;
    std::shared_ptr<ThreadCpuClock> comm_clock_ = std::make_shared<ThreadCpuClock>();
};

}  // namespace window_poll
