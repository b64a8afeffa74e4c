#include "platform/worker.h"

#include "platform/crash_report.h"

#include <condition_variable>
#include <mutex>

namespace platform {

void Worker::Start(std::function<void(std::stop_token)> body) {
    Stop();
    // The thread gets an alternate signal stack, so that a crash report is
    // written even when it overflows its stack.
    thread_ = std::jthread([body = std::move(body)](std::stop_token stop) {
        CrashStackGuard crash_stack;
        body(std::move(stop));
    });
}

void Worker::RequestStop() {
    if (thread_.joinable()) thread_.request_stop();
}

void Worker::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool SleepFor(std::stop_token stop, std::chrono::milliseconds duration) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace platform
