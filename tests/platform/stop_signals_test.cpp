// SIGINT and SIGTERM as a stop request: a signal requests the stop from the
// watch's own thread, a signal that was ignored stays ignored, and the
// handling before the watch comes back after it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

#include "platform/stop.h"
#include "platform/stop_signals.h"

namespace {

using namespace std::chrono_literals;

// Whether the token's stop comes within the limit (woken by its callback).
bool StopComes(const platform::StopToken& token, std::chrono::milliseconds limit) {
    std::mutex mutex;
    std::condition_variable cv;
    bool stopped = false;
    const platform::StopCallback on_stop(token, [&] {
        std::lock_guard lock(mutex);
        stopped = true;
        cv.notify_all();
    });
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, limit, [&] { return stopped; });
}

void (*Disposition(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

TEST(StopOnSignals, ASignalRequestsTheStopAndAnIgnoredOneStaysIgnored) {
    ::signal(SIGTERM, SIG_IGN);
    const auto before = Disposition(SIGINT);
    {
        platform::StopSource source;
        const platform::StopOnSignals watch(source);
        EXPECT_EQ(Disposition(SIGTERM), SIG_IGN);
        EXPECT_NE(Disposition(SIGINT), before);

        ASSERT_EQ(::raise(SIGTERM), 0);  // ignored: nothing happens
        EXPECT_EQ(watch.Caught(), 0);
        EXPECT_FALSE(source.stop_requested());

        ASSERT_EQ(::raise(SIGINT), 0);
        EXPECT_TRUE(StopComes(source.get_token(), 30s));
        EXPECT_EQ(watch.Caught(), SIGINT);
        // A second one changes nothing.
        ASSERT_EQ(::raise(SIGINT), 0);
    }
    EXPECT_EQ(Disposition(SIGINT), before);
    EXPECT_EQ(Disposition(SIGTERM), SIG_IGN);
    ::signal(SIGTERM, SIG_DFL);
}

TEST(StopOnSignals, SigtermRequestsTheStopToo) {
    platform::StopSource source;
    const platform::StopOnSignals watch(source);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(StopComes(source.get_token(), 30s));
    EXPECT_EQ(watch.Caught(), SIGTERM);
}

}  // namespace
