#pragma once

// A firmware rollout: each device's upload followed by the parameter page's
// reboot and, with --expect-version, by asking the device by its MAC for the
// version it announces until it announces the one expected or its time
// limit after the reboot ends; and the staging of the devices (--first N
// served before the rest, none started once --max-failed K have failed).

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands/command_context.h"

namespace cli {

// `upload` (the firmware page's upload of one device), then the reboot and
// the wait for the version as the options ask. The upload and the reboot
// have the device's time limit, the wait for the version the same again
// from the reboot.
DeviceTask RolloutTask(const CommandContext& context, DeviceTask upload);

// Runs `task` for every device as RunDevices does, staged: with --first N
// the first N devices (in the order given) are served first and the rest
// only when all of them succeeded, else the rest are listed as not started;
// with --max-failed K no device starts once K have failed. `limits.finished`
// hears of every device, those not started too.
std::vector<DeviceOutcome> RunScheduled(const Options& options, std::size_t count, const RunLimits& limits,
                                        const DeviceTask& task);

}  // namespace cli
