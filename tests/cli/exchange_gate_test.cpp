// The turn of the run's discovery exchanges: one holder at a time, every
// waiter served in the end however the turns pass, and a stop ends a wait.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "cli/run/exchange_gate.h"

namespace {

TEST(ExchangeTurn, ManyThreadsEachGetEveryTurnTheyAskForOneAtATime) {
    constexpr int kThreads = 8;
    constexpr int kTurns = 300;
    std::atomic<int> holders{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kTurns; ++i) {
                const cli::ExchangeTurn turn{platform::StopToken()};
                if (!turn.Held()) {
                    ++refused;
                    continue;
                }
                if (holders.fetch_add(1) != 0) ++overlaps;
                std::this_thread::yield();
                holders.fetch_sub(1);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(refused.load(), 0) << "a turn was refused with no stop";
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(ExchangeTurn, AStopEndsTheWaitWithoutTheTurn) {
    const cli::ExchangeTurn held{platform::StopToken()};
    ASSERT_TRUE(held.Held());
    platform::StopSource stop;
    std::atomic<bool> got{true};
    std::thread waiter([&] {
        const cli::ExchangeTurn turn(stop.get_token());
        got = turn.Held();
    });
    stop.request_stop();
    waiter.join();
    EXPECT_FALSE(got.load());
}

}  // namespace
