// The reconnect tests' check of five attempts counts the reconnect loop that
// ended in the question and nothing the window did before it: on a busy
// machine a poll can time out just before the network breaks, and the
// window then reconnects and pauses after connecting, all after the moment
// the test took as the break.

#include "tests/device/frame/attempt_timeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;

namespace {

TEST(AttemptTimeline, CountsOnlyTheLoopThatEndedInTheQuestion) {
    modbus_base link;
    frame_test::AttemptTimeline timeline;
    const device::Sleeper sleep = timeline.Sleeper(&link);
    const platform::StopToken stop;
    const auto broken = std::chrono::steady_clock::now();

    // A poll answered too late: the settle pause, a reconnect that
    // succeeds and the motor driver's pauses around its full read.
    link.SetStatusText("Connected");
    sleep(stop, 100ms);
    sleep(stop, 500ms);
    sleep(stop, 50ms);
    // Then the network fails: the loop that ends in the question.
    sleep(stop, 100ms);
    for (int n = 1; n <= 5; ++n) {
        link.SetStatusText("Connection failed. Retrying (" + std::to_string(n) + " attempts)");
        sleep(stop, 1000ms);
    }
    sleep(stop, 100ms);

    timeline.ExpectFiveAttemptsWithin(broken, 30s);
}

}  // namespace
