#include "cli/run/device_runner.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/cli_texts.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProgressRedraw = std::chrono::milliseconds(250);

struct Slot {
    std::optional<platform::StopSource> stop;
    Clock::time_point deadline{};
    bool running = false;
    bool done = false;
    bool timed_out = false;
};

}  // namespace

std::vector<DeviceOutcome> RunDevices(std::size_t count, const RunLimits& limits, const DeviceTask& task) {
    std::vector<DeviceOutcome> outcomes(count);
    std::vector<Slot> device_slots(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    int finished = 0;
    // Counts every change the runner acts on: a device started or ended, the
    // interrupt.
    std::uint64_t changes = 0;
    std::vector<std::size_t> finish_order;  // the devices in the order they ended
    auto interrupted = [&] { return limits.interrupt.stop_requested(); };

    auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            platform::StopToken token;
            {
                std::lock_guard lock(mutex);
                if (next >= count) return;
                index = next++;
                Slot& slot = device_slots[index];
                ++changes;
                changed.notify_all();
                if (interrupted()) {
                    outcomes[index] = {false, InterruptedText(limits.language), {}};
                    outcomes[index].started = false;
                    slot.done = true;
                    finish_order.push_back(index);
                    ++finished;
                    continue;
                }
                slot.stop.emplace();
                slot.deadline = Clock::now() + limits.time_limit;
                slot.running = true;
                token = slot.stop->get_token();
            }
            DeviceOutcome outcome = task(index, token);
            std::lock_guard lock(mutex);
            Slot& slot = device_slots[index];
            if (slot.timed_out) {
                std::string reason = TimeLimitText(limits.language);
                if (!outcome.progress.empty()) reason += " " + outcome.progress;
                outcome = {false, reason, {}};
            }
            outcomes[index] = std::move(outcome);
            slot.running = false;
            slot.done = true;
            finish_order.push_back(index);
            ++finished;
            ++changes;
            changed.notify_all();
        }
    };

    const int workers = static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(limits.jobs)));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) threads.emplace_back(work);

    int reported = 0;
    {
        // The interrupt wakes the runner at once (the callback is removed
        // after the lock below is given up).
        platform::StopCallback on_interrupt(limits.interrupt, [&] {
            std::lock_guard lock(mutex);
            ++changes;
            changed.notify_all();
        });
        bool stopped_all = false;
        std::unique_lock lock(mutex);
        std::size_t handed = 0;  // devices given to `finished` so far
        // The devices that ended since the last call, handed on outside the
        // lock; an outcome is not written again once its device has ended.
        auto hand_on = [&] {
            while (handed < finish_order.size()) {
                const std::size_t index = finish_order[handed++];
                if (!limits.finished) continue;
                lock.unlock();
                limits.finished(index, outcomes[index]);
                lock.lock();
            }
        };
        // Anything but the count of now: the first pass looks at once.
        std::uint64_t seen = changes + 1;
        while (finished < static_cast<int>(count)) {
            // Until something changes or the nearest time limit passes.
            std::optional<Clock::time_point> nearest;
            for (const Slot& slot : device_slots) {
                if (slot.running && !slot.timed_out && (!nearest || slot.deadline < *nearest)) nearest = slot.deadline;
            }
            // A progress bar is drawn again now and then (an upload's blocks).
            if (limits.progress) {
                const auto redraw = Clock::now() + kProgressRedraw;
                if (!nearest || redraw < *nearest) nearest = redraw;
            }
            const auto pending = [&] { return changes != seen; };
            if (nearest) {
                changed.wait_until(lock, *nearest, pending);
            } else {
                changed.wait(lock, pending);
            }
            seen = changes;
            hand_on();
            const auto now = Clock::now();
            const bool stop_all = !stopped_all && interrupted();
            for (Slot& slot : device_slots) {
                if (!slot.running) continue;
                if (stop_all || (!slot.timed_out && now >= slot.deadline)) {
                    if (!stop_all) slot.timed_out = true;
                    // The stop's callbacks (a link's abort) run here, outside
                    // no lock of theirs.
                    slot.stop->request_stop();
                }
            }
            stopped_all = stopped_all || stop_all;
            if (limits.progress) {
                reported = finished;
                const int done = finished;
                lock.unlock();
                limits.progress(done, static_cast<int>(count));
                lock.lock();
            }
        }
        hand_on();
    }
    for (std::thread& t : threads) t.join();
    if (limits.progress && reported != static_cast<int>(count))
        limits.progress(static_cast<int>(count), static_cast<int>(count));
    return outcomes;
}

}  // namespace cli
