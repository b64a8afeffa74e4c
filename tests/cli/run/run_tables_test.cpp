// The run's turns: a device that waits for one stops waiting when its own
// stop comes (its time limit, an interrupt), whoever holds the turn.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "cli/run/run_tables.h"

namespace {

using namespace std::chrono_literals;

TEST(RunTurnTest, AWaitForATurnEndsAtTheWaitersStopWhileAnotherHoldsIt) {
    cli::Turn turn;
    ASSERT_TRUE(turn.Take(platform::StopToken()));
    platform::StopSource limit;
    auto waiting = std::async(std::launch::async, [&] { return turn.Take(limit.get_token()); });
    // Held by the first: the second waits.
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    limit.request_stop();
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready) << "the wait outlived its stop";
    EXPECT_FALSE(waiting.get());

    // Given back, the turn is taken by the next.
    turn.Give();
    platform::StopSource next;
    auto taken = std::async(std::launch::async, [&] { return turn.Take(next.get_token()); });
    ASSERT_EQ(taken.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(taken.get());
    turn.Give();
}

}  // namespace
