#pragma once

// A crowded search: 1,000 devices on one segment answer one search back to
// back, as fast as the link takes them (the whole burst within a few
// milliseconds). `find` must list every one of them. Its time against the
// same 1,000 devices answering one a millisecond (spread over a second),
// which any reader hears: the ratio is what the burst costs.

#include <cstdio>

namespace bench_cli {

bool CrowdSearchRow(int rounds, std::FILE* results);

}  // namespace bench_cli
