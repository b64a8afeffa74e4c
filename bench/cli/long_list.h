#pragma once

// The longest list --devices-from takes (346,000 addresses in 4 MiB) read
// and merged as rigset-cli does, against putting the same lines into a hash
// set (time): the merge stays linear.

#include <cstdio>

namespace bench_cli {

bool LongListRow(int rounds, std::FILE* results);

}  // namespace bench_cli
