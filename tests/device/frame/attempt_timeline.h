#pragma once

// The pauses a debug window's connection machine asked for, when, and the
// status line at each; every pause is cut to a few milliseconds, so that the
// time between two pauses is what the attempt between them took. Shared by
// the reconnect tests across the network, and the check they make of five
// attempts within the response time-out each, then the question.

#include "device/frame/link_state_machine.h"
#include "device/link/modbus_base.h"
#include "platform/worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace frame_test {

class AttemptTimeline {
public:
    struct Entry {
        std::chrono::milliseconds asked;
        std::string status;
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::time_point end;
    };
    device::Sleeper Sleeper(const modbus_base* link) {
        return [this, link](platform::StopToken stop, std::chrono::milliseconds d) {
            Entry e{d, link->StatusText(), std::chrono::steady_clock::now(), {}};
            const bool slept = platform::SleepFor(stop, std::min(d, std::chrono::milliseconds(3)));
            e.end = std::chrono::steady_clock::now();
            std::lock_guard lock(mutex_);
            entries_.push_back(e);
            return slept;
        };
    }
    std::vector<Entry> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

    // The reconnect loop that ended in the question: its settle pause, five
    // attempts each followed by its pause and its retry line, each attempt
    // shorter than `limit`, then the stop's pause. Only that loop's pauses
    // count: on a busy machine a poll may time out before the break, and the
    // window reconnects and pauses after connecting before the network fails.
    // An attempt is timed from the end of the pause before it, and only when
    // it began after `broken`.
    void ExpectFiveAttemptsWithin(std::chrono::steady_clock::time_point broken, std::chrono::milliseconds limit) const {
        std::vector<Entry> pauses;
        for (const Entry& e : Entries())
            if (e.asked >= std::chrono::milliseconds(100)) pauses.push_back(e);
        SCOPED_TRACE(Describe(pauses, broken));
        ASSERT_GE(pauses.size(), 7u);
        const std::vector<Entry> loop(pauses.end() - 7, pauses.end());
        EXPECT_EQ(loop[0].asked, std::chrono::milliseconds(100));
        int timed = 0;
        for (std::size_t n = 1; n <= 5; ++n) {
            const Entry& e = loop[n];
            EXPECT_EQ(e.asked, std::chrono::milliseconds(1000)) << n;
            EXPECT_EQ(e.status, "Connection failed. Retrying (" + std::to_string(n) + " attempts)");
            if (loop[n - 1].end <= broken) continue;
            ++timed;
            // From the end of the pause before it to its line.
            EXPECT_LT(e.start - loop[n - 1].end, limit) << n;
        }
        // Only the first attempt of a loop that the machine's load began
        // before the break can have begun before it.
        EXPECT_GE(timed, 4);
        EXPECT_EQ(loop[6].asked, std::chrono::milliseconds(100));
        EXPECT_GT(loop[6].start, broken);
    }

private:
    // The pauses, one a line: when each began and ended (ms from the break),
    // what it asked for and the status line at its start.
    static std::string Describe(const std::vector<Entry>& pauses, std::chrono::steady_clock::time_point broken) {
        auto ms = [broken](std::chrono::steady_clock::time_point t) {
            return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(t - broken).count());
        };
        std::string out = "pauses of 100 ms and more:";
        for (const Entry& e : pauses)
            out += "\n  " + ms(e.start) + " to " + ms(e.end) + " ms: " + std::to_string(e.asked.count()) + " ms, " +
                   e.status;
        return out;
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace frame_test
