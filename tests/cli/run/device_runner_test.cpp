// The runner hands each device's outcome on as soon as the device has
// ended, in the order they end, while the others still run.

#include "cli/run/device_runner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace cli {
namespace {

using namespace std::chrono_literals;

TEST(DeviceRunner, EachOutcomeIsHandedOnWhileTheSlowerDevicesStillRun) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> order;
    bool fast_handed_on = false;

    RunLimits limits;
    limits.jobs = 3;
    limits.finished = [&](std::size_t index, const DeviceOutcome& outcome) {
        std::lock_guard lock(mutex);
        order.push_back(index);
        EXPECT_EQ(outcome.reason, "device " + std::to_string(index));
        if (index == 2) fast_handed_on = true;
        changed.notify_all();
    };
    // Device 2 ends at once; device 0 only once device 2's outcome was
    // handed on, device 1 after device 0's.
    const auto outcomes = RunDevices(3, limits, [&](std::size_t index, platform::StopToken) -> DeviceOutcome {
        std::unique_lock lock(mutex);
        bool waited = true;
        if (index == 0) waited = changed.wait_for(lock, 30s, [&] { return fast_handed_on; });
        if (index == 1) waited = changed.wait_for(lock, 30s, [&] { return order.size() == 2; });
        return {waited, "device " + std::to_string(index), "output " + std::to_string(index)};
    });
    ASSERT_EQ(outcomes.size(), 3u);
    for (const DeviceOutcome& o : outcomes) EXPECT_TRUE(o.ok) << o.reason;
    EXPECT_EQ(order, (std::vector<std::size_t>{2, 0, 1}));
    EXPECT_EQ(outcomes[1].output, "output 1");
}

TEST(DeviceRunner, DevicesNotStartedAfterAnInterruptAreHandedOnToo) {
    platform::StopSource interrupt;
    interrupt.request_stop();
    RunLimits limits;
    limits.jobs = 1;
    limits.interrupt = interrupt.get_token();
    std::vector<std::size_t> order;
    limits.finished = [&](std::size_t index, const DeviceOutcome& outcome) {
        order.push_back(index);
        EXPECT_FALSE(outcome.ok);
    };
    RunDevices(3, limits, [](std::size_t, platform::StopToken) -> DeviceOutcome { return {true, {}, {}}; });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace cli
