#include "cli/run/serve_devices.h"

#include <ostream>

#include "cli/cli_texts.h"
#include "cli/commands/firmware_rollout.h"
#include "cli/output/live_report.h"
#include "cli/output/output.h"
#include "cli/output/progress_drawer.h"

namespace cli {

namespace {

// The keys of its own that every device's JSON object of the command holds.
std::vector<std::string> CommandJsonKeys(const Options& o) {
    switch (o.command) {
        case Command::kFirmwareUpload:
            if (!o.expect_version.empty()) return {"version_before", "version_after", "outcome"};
            // Devices may be left out (not started): each says how it ended.
            if (o.first > 0 || o.max_failed > 0) return {"outcome"};
            return {};
        case Command::kFirmwareLog:
            return {"log"};
        case Command::kParamsDiff:
            return {"differences"};
        default:
            return {};
    }
}

DeviceTask CommandTask(CommandContext& context) {
    switch (context.options.command) {
        case Command::kSetAddress:
        case Command::kResetNetwork:
        case Command::kBlink:
            return NetworkTask(context);
        case Command::kFirmwareUpload:
        case Command::kFirmwareLog:
            return FirmwareTask(context);
        default:
            return ParamsTask(context);
    }
}

}  // namespace

int ServeDevices(CommandContext& context) {
    const Options& o = context.options;
    const Environment& env = context.env;
    const Language l = o.language;
    FirmwareProgress progress(context.targets.size());
    context.progress = &progress;
    AdapterExchanges exchanges(context.adapter.local);
    context.exchanges = &exchanges;
    const DeviceTask serve = CommandTask(context);
    const DeviceTask task = [&](std::size_t index, platform::StopToken stop) -> DeviceOutcome {
        const Target& t = context.targets[index];
        if (!t.failure.empty()) {
            DeviceOutcome refused(false, t.failure, {});
            refused.started = false;
            return refused;
        }
        DeviceOutcome outcome = serve(index, stop);
        // A device reached at its address that failed while the kernel's
        // neighbour table is full says so: its datagrams may never have left.
        if (!outcome.ok && o.ReachesByAddress() && env.neighbour_limits && env.neighbours) {
            const auto limits = env.neighbour_limits();
            std::vector<platform::Ipv4Neighbour> rows;
            if (limits && limits->at_most > 0 && env.neighbours(rows) == 0 &&
                rows.size() >= static_cast<std::size_t>(limits->at_most)) {
                outcome.reason +=
                    (outcome.reason.empty() ? "" : "; ") + NeighbourTableFullText(rows.size(), limits->at_most, l);
            }
        }
        return outcome;
    };

    std::vector<std::string> labels;
    labels.reserve(context.targets.size());
    for (const Target& t : context.targets) labels.push_back(t.label);
    ProgressDrawer drawer(*env.err);
    LiveReport report(*env.out, labels, o.json, o.command == Command::kParamsDiff, l);
    report.SetBeforeWrite([&] { drawer.Clear(); });
    if (o.json) report.SetJsonKeys(CommandJsonKeys(o));
    // The log of one device is all that standard output holds: the device's
    // line and the summary go to standard error.
    const bool log_alone =
        o.command == Command::kFirmwareLog && !o.json && o.file.empty() && context.targets.size() == 1;
    if (log_alone) report.SetResultStream(*env.err);

    RunLimits limits;
    limits.jobs = o.jobs;
    limits.time_limit = o.time_limit;
    limits.interrupt = env.interrupt;
    limits.language = l;
    limits.finished = [&](std::size_t index, const DeviceOutcome& outcome) { report.Device(index, outcome); };
    if (env.err_is_terminal) {
        limits.progress = [&](int done, int total) {
            std::string line = ProgressLine(done, total, Pick(l, "devices", "设备"));
            if (o.command == Command::kFirmwareUpload) {
                const auto [sent, blocks] = progress.Blocks();
                if (blocks > 0) line += "  " + std::to_string(sent * 100 / blocks) + "%";
            }
            drawer.Draw(line);
        };
    }
    RunScheduled(context.options, context.targets.size(), limits, task);
    // The last progress line stays above the summary.
    drawer.Keep();
    return report.Finish();
}

}  // namespace cli
