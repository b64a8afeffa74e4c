#pragma once

// Serves a list of devices in parallel: at most `jobs` at once, each with a
// time limit of its own. A device that fails, hangs or vanishes never holds
// up the others: when its limit passes, its stop is requested (which ends
// its waits and aborts its link) and it counts as failed. An interrupt
// stops every running device and starts no new one; a device that had not
// started says so.

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QJsonObject>

#include "platform/language.h"
#include "platform/stop.h"

namespace cli {

struct DeviceOutcome {
    DeviceOutcome() = default;
    DeviceOutcome(bool ok_, std::string reason_, std::string output_, std::string progress_ = {})
        : ok(ok_), reason(std::move(reason_)), output(std::move(output_)), progress(std::move(progress_)) {}

    bool ok = false;
    // The reason of a failure, or a note on success.
    std::string reason;
    // Lines for standard output that belong to this device (a table, a log).
    std::string output;
    // More fields of the device's JSON object (the text of a device log).
    std::vector<std::pair<std::string, std::string>> json_fields;
    // How far a device that was stopped got, as the end of a sentence
    // ("after 7417 of 61440 blocks: ..."); empty when nothing was sent.
    std::string progress;
    // The device holds other values than the file it was compared with
    // (`params diff`); `ok` is false then.
    bool differs = false;
    // Members added to the device's JSON object (the differences of a
    // comparison).
    QJsonObject json = QJsonObject();
    // The line tells what happened before the result ("1.3.0 → 2.0.0 OK",
    // "came back with 1.3.0, not 2.0.0: FAILED").
    bool reason_first = false;
    // Nothing was begun for the device (an interrupt came first, or it was
    // refused before its turn).
    bool started = true;
};

struct RunLimits {
    int jobs = 4;
    std::chrono::milliseconds time_limit{120000};
    // The run's interrupt (SIGINT, SIGTERM).
    platform::StopToken interrupt;
    Language language = Language::English;
    // Called on the runner's own thread after each device ends: done, total.
    std::function<void(int, int)> progress;
    // Called on the runner's own thread for each device as soon as it has
    // ended, in the order they end (before the progress of that moment).
    std::function<void(std::size_t index, const DeviceOutcome& outcome)> finished;
};

using DeviceTask = std::function<DeviceOutcome(std::size_t index, platform::StopToken stop)>;

// Runs task(i) for i in 0..count-1; the outcomes in that order. Every
// device's outcome has gone to `finished` when it returns.
std::vector<DeviceOutcome> RunDevices(std::size_t count, const RunLimits& limits, const DeviceTask& task);

}  // namespace cli
