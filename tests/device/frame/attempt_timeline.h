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

    // After `broken`: the settle pause, five attempts each followed by its
    // pause and its retry line, each attempt shorter than `limit`, then the
    // stop's pause.
    void ExpectFiveAttemptsWithin(std::chrono::steady_clock::time_point broken, std::chrono::milliseconds limit) const {
        std::vector<Entry> attempts;
        for (const Entry& e : Entries())
            if (e.asked >= std::chrono::milliseconds(100) && e.start > broken) attempts.push_back(e);
        ASSERT_EQ(attempts.size(), 7u);
        EXPECT_EQ(attempts[0].asked, std::chrono::milliseconds(100));
        for (std::size_t n = 1; n <= 5; ++n) {
            const Entry& e = attempts[n];
            EXPECT_EQ(e.asked, std::chrono::milliseconds(1000)) << n;
            EXPECT_EQ(e.status, "Connection failed. Retrying (" + std::to_string(n) + " attempts)");
            // From the end of the pause before it to its line.
            EXPECT_LT(e.start - attempts[n - 1].end, limit) << n;
        }
        EXPECT_EQ(attempts[6].asked, std::chrono::milliseconds(100));
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace frame_test
