// Deliberate data races inside stop requests: one in a callback of the stop
// that our threads use, one in a std::stop_callback (which our code does not
// use, so that no suppression may cover libstdc++'s stop state). Under
// ThreadSanitizer, with the project's suppressions, both must be reported;
// the test that runs this program looks for the two reports in order.

#include <atomic>
#include <cstdio>
#include <functional>
#include <stop_token>
#include <thread>

#include "platform/stop.h"

namespace {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the races' targets
int ours_value = 0;
int std_value = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Named so that the reports show where the races are.
__attribute__((noinline)) void RaceInACallbackOfOurStop() { ours_value = 2; }
__attribute__((noinline)) void RaceInAStdStopCallback() { std_value = 2; }

// Relaxed accesses order nothing, so the two writes stay unordered for the
// sanitizer while the program still runs them one after the other.
template <class Source, class Callback>
void RaceInsideAStopRequest(Source& source, int& value, void (*in_callback)()) {
    std::atomic<bool> wrote{false};
    std::thread worker([&] {
        Callback callback(source.get_token(), [in_callback] { in_callback(); });
        value = 1;
        wrote.store(true, std::memory_order_relaxed);
        while (!source.stop_requested()) std::this_thread::yield();
    });
    while (!wrote.load(std::memory_order_relaxed)) std::this_thread::yield();
    source.request_stop();
    worker.join();
}

}  // namespace

int main() {
    platform::StopSource ours;
    RaceInsideAStopRequest<platform::StopSource, platform::StopCallback>(ours, ours_value, RaceInACallbackOfOurStop);
    std::stop_source theirs;
    RaceInsideAStopRequest<std::stop_source, std::stop_callback<std::function<void()>>>(theirs, std_value,
                                                                                        RaceInAStdStopCallback);
    std::printf("values %d %d\n", ours_value, std_value);
    return 0;
}
