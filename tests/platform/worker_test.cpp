#include "platform/worker.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(Worker, StopEndsALongSleepAtOnce) {
    platform::Worker worker;
    std::atomic<bool> slept_fully{true};
    worker.Start([&](platform::StopToken st) { slept_fully = platform::SleepFor(st, 100000ms); });
    const auto t0 = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_FALSE(slept_fully);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_FALSE(worker.Joinable());
}

TEST(Worker, SleepRunsItsTimeWithoutStop) {
    platform::StopSource src;
    EXPECT_TRUE(platform::SleepFor(src.get_token(), 5ms));
}

TEST(Worker, StopAndJoinAreHarmlessWhenNeverStartedOrRepeated) {
    platform::Worker worker;
    worker.Stop();
    worker.Start([](platform::StopToken) {});
    worker.Stop();
    worker.Stop();
    SUCCEED();
}
