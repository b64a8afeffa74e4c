#include "platform/stop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A log of events that several threads append to.
class EventLog {
public:
    void Add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

}  // namespace

TEST(Stop, ACallbackRunsOnceOnTheThreadThatStopsOrAtOnceWhenAlreadyStopped) {
    struct Case {
        const char* name;
        bool register_before_stop;
        bool remove_before_stop;
        int runs;
        bool on_stopping_thread;
    };
    const Case cases[] = {
        {"registered, then stopped", true, false, 1, true},
        {"stopped, then registered", false, false, 1, false},
        {"registered and removed, then stopped", true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::StopSource source;
        int runs = 0;
        std::thread::id ran_on;
        std::optional<platform::StopCallback> callback;
        auto make = [&] {
            callback.emplace(source.get_token(), [&] {
                ++runs;
                ran_on = std::this_thread::get_id();
            });
        };
        if (c.register_before_stop) make();
        if (c.remove_before_stop) callback.reset();
        std::thread stopper([&] { EXPECT_TRUE(source.request_stop()); });
        const std::thread::id stopping_thread = stopper.get_id();
        stopper.join();
        EXPECT_TRUE(source.stop_requested());
        EXPECT_FALSE(source.request_stop()) << "a second request";
        if (!c.register_before_stop) make();
        callback.reset();
        EXPECT_EQ(runs, c.runs);
        if (c.runs > 0) {
            EXPECT_EQ(ran_on == stopping_thread, c.on_stopping_thread);
        }
    }
}

TEST(Stop, ATokenOfNoSourceNeverStopsAndRunsNoCallback) {
    platform::StopToken never;
    EXPECT_FALSE(never.stop_possible());
    bool ran = false;
    {
        platform::StopCallback callback(never, [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    EXPECT_FALSE(platform::WaitFor(cv, lock, never, 5ms, [] { return false; }));
    EXPECT_TRUE(lock.owns_lock());
}

// Removing a callback while the stop runs it on another thread waits until
// it has returned: what it uses may go right after the removal.
TEST(Stop, RemovingACallbackThatRunsWaitsForItsEnd) {
    platform::StopSource source;
    EventLog log;
    std::promise<void> entered;
    auto callback = std::make_unique<platform::StopCallback>(source.get_token(), [&] {
        entered.set_value();
        // Time for the removal below to start; it must wait for this end.
        std::this_thread::sleep_for(100ms);
        log.Add("callback returned");
    });
    std::thread stopper([&] { source.request_stop(); });
    entered.get_future().wait();
    callback.reset();
    log.Add("removed");
    stopper.join();
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"callback returned", "removed"}));
}

// A callback may remove itself and others while the stop runs it.
TEST(Stop, ACallbackMayRemoveCallbacksWhileTheStopRunsIt) {
    platform::StopSource source;
    int other_runs = 0;
    std::optional<platform::StopCallback> other;
    std::optional<platform::StopCallback> self;
    other.emplace(source.get_token(), [&] { ++other_runs; });
    self.emplace(source.get_token(), [&] {
        other.reset();
        self.reset();
    });
    source.request_stop();
    EXPECT_FALSE(self.has_value());
    EXPECT_EQ(other_runs, 0);
}

// A stop ends a wait whatever moment it comes at: before the wait, while
// the waiter registers, or while it sleeps. A missed wake-up leaves the
// waiter asleep; the test then ends it through its condition and fails.
TEST(Stop, AStopEndsAWaitOnAConditionVariableWhenever) {
    for (int round = 0; round < 300; ++round) {
        platform::StopSource source;
        std::mutex m;
        std::condition_variable cv;
        bool give_up = false;
        std::promise<bool> result;
        std::thread waiter([&] {
            std::unique_lock lock(m);
            result.set_value(platform::Wait(cv, lock, source.get_token(), [&] { return give_up; }));
        });
        if (round % 3 == 1) std::this_thread::yield();
        if (round % 3 == 2) std::this_thread::sleep_for(1ms);
        source.request_stop();
        auto answer = result.get_future();
        if (answer.wait_for(60s) != std::future_status::ready) {
            ADD_FAILURE() << "the stop was missed in round " << round;
            {
                std::lock_guard lock(m);
                give_up = true;
            }
            cv.notify_all();
            waiter.join();
            return;
        }
        waiter.join();
        EXPECT_FALSE(answer.get()) << round;
    }
}

TEST(Stop, AWaitEndsWhenItsConditionHoldsOrItsTimeIsUp) {
    platform::StopSource source;
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    std::thread setter([&] {
        {
            std::lock_guard lock(m);
            ready = true;
        }
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        EXPECT_TRUE(platform::Wait(cv, lock, source.get_token(), [&] { return ready; }));
        EXPECT_TRUE(lock.owns_lock());
        EXPECT_FALSE(platform::WaitFor(cv, lock, source.get_token(), 5ms, [] { return false; }));
        EXPECT_TRUE(lock.owns_lock());
    }
    setter.join();
    EXPECT_FALSE(source.stop_requested());
}

// A wait gives up only on a stop or at its deadline: when another thread
// takes what it waited for while it lets the lock go on its way out, it
// waits on. Eight threads take one token in turn, 2,000 times each, none
// stopped: every wait ends with the token free.
TEST(Stop, AWaitWhoseConditionIsTakenAgainWaitsOnUntilItHolds) {
    platform::StopSource source;
    std::mutex m;
    std::condition_variable cv;
    bool busy = false;
    std::atomic<int> gave_up{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                {
                    std::unique_lock lock(m);
                    if (!platform::Wait(cv, lock, source.get_token(), [&] { return !busy; })) {
                        ++gave_up;
                        continue;
                    }
                    busy = true;
                }
                {
                    std::lock_guard lock(m);
                    busy = false;
                }
                cv.notify_all();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(gave_up.load(), 0);
}
