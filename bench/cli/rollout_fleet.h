#pragma once

// A firmware rollout (`firmware upload --expect-version`) to 20 and to 250
// devices given by their lines (--devices-from, --jobs as many as there are
// devices, at most 64), each device rebooted, restarting for 2 s and coming back with
// the new version, against the same rollout to one device in the same run
// (time, the reboot wait included). The devices live on a veth pair of
// their own, each with a motor driver's parameter table and in.tftpd behind
// its address; `folder` holds their files.

#include <cstdio>
#include <filesystem>

#include "cli/environment.h"

namespace bench_cli {

bool RolloutRows(int rounds, std::FILE* results, cli::Environment env, const std::filesystem::path& folder);

}  // namespace bench_cli
