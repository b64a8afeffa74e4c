#pragma once

// The report of a run as it goes: each device's lines and its result line
// ("LABEL  OK", "LABEL  FAILED: reason", "LABEL  DIFFERS: reason", or the
// story first: "LABEL  1.3.0 → 2.0.0 OK"; with
// --json one object per device) written and flushed as soon as the device
// has ended, in the order they end; the summary last.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/run/device_runner.h"
#include "platform/language.h"

namespace cli {

class LiveReport {
public:
    // `labels` names every device of the run (their widest sets the column
    // of the results). `compare`: a comparison (params diff), whose summary
    // counts the devices that match, differ and failed.
    LiveReport(std::ostream& out, std::vector<std::string> labels, bool json, bool compare, Language language);

    // Called before anything is written (the caller clears its progress
    // line there).
    void SetBeforeWrite(std::function<void()> before) { before_ = std::move(before); }
    // The devices' result lines and the summary go to `results` (standard
    // error, where standard output holds a device's log alone); the
    // devices' own output stays on the first stream.
    void SetResultStream(std::ostream& results) { results_ = &results; }
    // The command's own keys of a device's JSON object, which every object
    // holds: null where the device has no value. An "outcome" that a device
    // lacks is "not started" for one that never began, else "done" or
    // "failed".
    void SetJsonKeys(std::vector<std::string> keys) { json_keys_ = std::move(keys); }

    // One device has ended.
    void Device(std::size_t index, const DeviceOutcome& outcome);
    // The summary; the exit status: 0 every device succeeded (matched), 1
    // any failed or differs.
    int Finish();

    // The result line of one device, without its end of line.
    std::string ResultLine(std::size_t index, const DeviceOutcome& outcome) const;

private:
    std::ostream& out_;
    std::ostream* results_;
    std::vector<std::string> labels_;
    bool json_;
    bool compare_;
    Language language_;
    std::size_t label_width_ = 0;
    std::vector<std::string> json_keys_;
    std::function<void()> before_;
    int ok_ = 0;
    int differ_ = 0;
    int failed_ = 0;
};

}  // namespace cli
