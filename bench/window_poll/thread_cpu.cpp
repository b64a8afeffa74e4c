#include "bench/window_poll/thread_cpu.h"

#include <pthread.h>

namespace window_poll {

namespace {

double SecondsOf(clockid_t clock) {
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

double OwnThreadCpuSeconds() { return SecondsOf(CLOCK_THREAD_CPUTIME_ID); }

void ThreadCpuClock::Capture() {
    if (known_.load(std::memory_order_relaxed)) return;
    clockid_t clock{};
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0) return;
    clock_ = clock;
    known_.store(true, std::memory_order_release);
}

std::optional<double> ThreadCpuClock::Seconds() const {
    if (!Known()) return std::nullopt;
    return SecondsOf(clock_);
}

}  // namespace window_poll
