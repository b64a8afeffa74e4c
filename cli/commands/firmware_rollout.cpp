#include "cli/commands/firmware_rollout.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "cli/cli_texts.h"
#include "cli/commands/version_question.h"
#include "discovery/discovery_exchange.h"
#include "discovery/firewall_rule.h"
#include "discovery/model_names.h"
#include "platform/worker.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// Beyond the upload's and the wait's own limits, the runner's last resort
// for a device that rolls out.
constexpr std::chrono::seconds kRunnerSpare{30};

std::string RebootedText(Language l) { return Pick(l, "rebooted", "已重启"); }
std::string RebootFailedText(const std::string& reason, Language l) {
    return Pick(l, "uploaded, but the reboot failed: ", "已上传，但重启失败：") + reason;
}
std::string UpdatedText(const std::string& before, const std::string& after) {
    return (before.empty() ? std::string("?") : before) + " → " + after;
}
std::string OtherVersionText(const std::string& seen, const std::string& expected, Language l) {
    return Pick(l, "came back with ", "重启后版本为 ") + seen + Pick(l, ", not ", "，而不是 ") + expected;
}
std::string NoAnswerText(std::chrono::milliseconds limit, Language l) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return Pick(l, "did not answer within ", "重启后 ") + std::to_string(seconds) +
           Pick(l, " s after the reboot", " 秒内没有响应");
}
std::string InterruptedWaitText(Language l) {
    return Pick(l, "interrupted after the reboot, before the device announced its version",
                "重启后、设备报告版本前被中断");
}
std::string FirstFailedText(std::size_t first, Language l) {
    return Pick(l, "not started: the first ", "未开始：前 ") + std::to_string(first) +
           Pick(l, " did not all succeed", " 台设备未全部成功");
}
std::string MaxFailedText(int failed, Language l) {
    return Pick(l, "not started: ", "未开始：已有 ") + std::to_string(failed) +
           Pick(l, " device(s) failed (--max-failed)", " 台设备失败（--max-failed）");
}

// A device's JSON members of a rollout: the version before and after (a
// version not known stays out: the report writes null), and what became of
// it.
void AddVersions(DeviceOutcome& outcome, const std::string& before, const std::string& after, const std::string& what) {
    if (!before.empty()) outcome.json_fields.emplace_back("version_before", before);
    if (!after.empty()) outcome.json_fields.emplace_back("version_after", after);
    outcome.json_fields.emplace_back("outcome", what);
}

DeviceOutcome NotStarted(const std::string& reason) {
    DeviceOutcome outcome(false, reason, {});
    outcome.json_fields.emplace_back("outcome", "not started");
    outcome.started = false;
    return outcome;
}

// A stop requested from outside or when `limit` has passed, whichever comes
// first.
class StopAfter {
public:
    StopAfter(const platform::StopToken& outer, std::chrono::milliseconds limit)
        : forward_(outer, [this] { source_.request_stop(); }), timer_([this, deadline = Clock::now() + limit] {
              std::unique_lock lock(mutex_);
              if (changed_.wait_until(lock, deadline, [this] { return done_; })) return;
              expired_.store(true);
              lock.unlock();
              source_.request_stop();
          }) {}
    ~StopAfter() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        timer_.join();
    }
    StopAfter(const StopAfter&) = delete;
    StopAfter& operator=(const StopAfter&) = delete;

    platform::StopToken Token() const { return source_.get_token(); }
    bool Expired() const { return expired_.load(); }

private:
    platform::StopSource source_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::atomic<bool> expired_{false};
    platform::StopCallback forward_;
    std::thread timer_;
};

// After the reboot: asks the device for its version until it announces the
// one expected, within the time limit from now.
DeviceOutcome AwaitVersion(const CommandContext& c, const Target& target, const std::string& before,
                           platform::StopToken stop) {
    const Language l = c.options.language;
    const std::string& expected = c.options.expect_version;
    const auto deadline = Clock::now() + c.options.time_limit;
    std::optional<std::string> seen;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        const auto answered = AskVersion(c, target, std::min(std::chrono::milliseconds(c.env.search_ms), left), stop);
        if (stop.stop_requested()) break;
        if (answered) {
            seen = answered;
            if (models::SameFirmwareVersion(*answered, expected)) {
                DeviceOutcome outcome(true, UpdatedText(before, *answered), {});
                outcome.reason_first = true;
                AddVersions(outcome, before, *answered, "updated");
                return outcome;
            }
        }
        const auto pause =
            std::min(c.env.version_pause, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
        if (pause.count() > 0 && !platform::SleepFor(stop, pause)) break;
    }
    if (stop.stop_requested()) {
        DeviceOutcome outcome(false, InterruptedWaitText(l), {});
        AddVersions(outcome, before, seen.value_or(""), "interrupted");
        return outcome;
    }
    DeviceOutcome outcome(false, seen ? OtherVersionText(*seen, expected, l) : NoAnswerText(c.options.time_limit, l),
                          {});
    outcome.reason_first = true;
    AddVersions(outcome, before, seen.value_or(""), seen ? "other version" : "no answer");
    return outcome;
}

}  // namespace

DeviceTask RolloutTask(const CommandContext& c, DeviceTask upload) {
    // The answers to the searches that ask for versions must get through,
    // also in a run that made no search of its own.
    if (!c.options.expect_version.empty() && c.env.firewall) {
        const auto firewall = c.env.firewall();
        if (firewall) firewall->SetStopToken(c.env.interrupt);
        hostnet::EnsureFirewallRule(firewall.get(), c.adapter.record.friendly_name);
    }
    return [&c, upload = std::move(upload)](std::size_t index, platform::StopToken stop) -> DeviceOutcome {
        const Target& target = c.targets[index];
        const Language l = c.options.language;
        const bool versions = !c.options.expect_version.empty();
        const std::string before = target.slot ? std::string(ssdp::FieldText(target.slot->firmware_version)) : "";
        {
            // The upload and the reboot within the device's time limit.
            const StopAfter limit(stop, c.options.time_limit);
            DeviceOutcome outcome = upload(index, limit.Token());
            std::string what = "upload failed";
            bool uploaded = false;
            if (outcome.ok) {
                uploaded = true;
                if (!target.slot) {
                    outcome = {false, RebootFailedText(NotFoundText(l), l), {}};
                } else {
                    outcome = RebootDevice(c, target, limit.Token());
                    if (!outcome.ok) outcome.reason = RebootFailedText(outcome.reason, l);
                }
                what = "reboot failed";
            }
            if (!outcome.ok && limit.Expired() && !c.env.interrupt.stop_requested()) {
                // Which stage ran out of time.
                std::string reason = uploaded ? RebootTimeLimitText(l) : UploadTimeLimitText(l);
                if (!outcome.progress.empty()) reason += " " + outcome.progress;
                outcome.reason = reason;
            }
            if (!outcome.ok) {
                if (versions) AddVersions(outcome, before, {}, what);
                return outcome;
            }
        }
        if (!versions) return {true, RebootedText(l), {}};
        return AwaitVersion(c, target, before, stop);
    };
}

std::vector<DeviceOutcome> RunScheduled(const Options& o, std::size_t count, const RunLimits& limits,
                                        const DeviceTask& task) {
    const Language l = o.language;
    RunLimits staged = limits;
    // A device that rolls out keeps its own limits: the upload and the
    // reboot, then the wait for its version.
    if (o.Reboots()) staged.time_limit = 2 * o.time_limit + kRunnerSpare;
    std::atomic<int> failed{0};
    const DeviceTask counted = [&](std::size_t index, platform::StopToken stop) -> DeviceOutcome {
        if (o.max_failed > 0 && failed.load() >= o.max_failed) return NotStarted(MaxFailedText(failed.load(), l));
        DeviceOutcome outcome = task(index, stop);
        if (!outcome.ok || stop.stop_requested()) failed.fetch_add(1);
        return outcome;
    };
    const std::size_t first = std::min(static_cast<std::size_t>(std::max(o.first, 0)), count);
    if (first == 0 || first == count) return RunDevices(count, staged, counted);

    const int total = static_cast<int>(count);
    RunLimits head = staged;
    if (limits.progress) head.progress = [&](int done, int) { limits.progress(done, total); };
    std::vector<DeviceOutcome> outcomes = RunDevices(first, head, counted);
    const bool all_ok =
        std::all_of(outcomes.begin(), outcomes.end(), [](const DeviceOutcome& outcome) { return outcome.ok; });
    if (!all_ok) {
        // The rest are listed as not started (or as interrupted).
        for (std::size_t index = first; index < count; ++index) {
            DeviceOutcome outcome = limits.interrupt.stop_requested() ? DeviceOutcome(false, InterruptedText(l), {})
                                                                      : NotStarted(FirstFailedText(first, l));
            outcome.started = false;
            if (limits.finished) limits.finished(index, outcome);
            outcomes.push_back(std::move(outcome));
        }
        if (limits.progress) limits.progress(total, total);
        return outcomes;
    }
    RunLimits rest = staged;
    if (limits.finished) {
        rest.finished = [&](std::size_t index, const DeviceOutcome& outcome) {
            limits.finished(first + index, outcome);
        };
    }
    if (limits.progress) {
        rest.progress = [&](int done, int) { limits.progress(static_cast<int>(first) + done, total); };
    }
    std::vector<DeviceOutcome> tail = RunDevices(
        count - first, rest, [&](std::size_t index, platform::StopToken stop) { return counted(first + index, stop); });
    outcomes.insert(outcomes.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    return outcomes;
}

}  // namespace cli
