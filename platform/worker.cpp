#include "platform/worker.h"

#include "platform/crash_report.h"

#include <condition_variable>
#include <mutex>

namespace platform {

void Worker::Start(std::function<void(StopToken)> body) {
    Stop();
    stop_ = platform::StopSource();
    // The thread gets an alternate signal stack, so that a crash report is
    // written even when it overflows its stack.
    thread_ = std::thread([body = std::move(body), stop = stop_.get_token()] {
        CrashStackGuard crash_stack;
        body(stop);
    });
}

void Worker::RequestStop() {
    if (thread_.joinable()) stop_.request_stop();
}

void Worker::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool SleepFor(StopToken stop, std::chrono::milliseconds duration) {
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    WaitFor(cv, lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace platform
