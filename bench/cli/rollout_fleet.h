#pragma once

// A firmware rollout (`firmware upload --expect-version`) to 20, 250 and
// 1,000 devices given by their lines (--devices-from, --jobs as many as
// there are devices), each device rebooted, restarting for 2 s and coming
// back with the new version, against the same rollout to one device in the
// same run (time, the reboot wait included). The devices live on a veth
// pair of their own, each on a link of its own with its MAC (as on a wire),
// with a motor driver's parameter table and a TFTP server behind its address
// (tftp_devices.h: answered within milliseconds, as a device with a CPU of
// its own answers, where a process per transfer on the bench's few cores
// took seconds); `folder` holds their files. Each device's link knows the host as a
// permanent neighbour, so that the kernel's neighbour table, which every
// namespace shares, holds only the host's entries for the devices, as on a
// PC. The fake devices run on the cores the bench was started on; with
// RIGSET_BENCH_CLI_CORES rigset-cli's threads run on cores of their own, for
// both sides of every row (core_split.h), as on a wire, where each device
// has a CPU of its own; the rows say which. A row of 250 also runs under
// load: a busy process on each of rigset-cli's cores (without cores of its
// own, on each core the bench may use), the reference under the same
// load. The row of 1,000 gives each device's Modbus answer 2 s
// (--reply-timeout 2000): the fakes, threads of this process on the bench's
// few cores, answer a few of the 1,000 reboots later than 500 ms. It runs
// only where the kernel's neighbour table holds them
// (net.ipv4.neigh.default.gc_thresh3), which a network namespace cannot
// raise; it says so otherwise.

#include <cstdio>
#include <filesystem>

#include "cli/environment.h"

namespace bench_cli {

// With `only`, just the rows of that many devices.
bool RolloutRows(int rounds, std::FILE* results, cli::Environment env, const std::filesystem::path& folder,
                 int only = 0);

}  // namespace bench_cli
