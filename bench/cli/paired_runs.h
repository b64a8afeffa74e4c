#pragma once

// The comparison of the rows that time whole rigset-cli runs: each round
// runs both sides, the order alternating, and the ratio is the median of
// the rounds' ratios, ours / reference.

#include <functional>

namespace bench_cli {

// Seconds of one run; -1 when it did not end with status 0.
double Timed(const std::function<int()>& run);

// The median over the rounds of ours / reference (each a time in seconds,
// negative for a failure), both measured in every round after one run of
// each to warm up; false when any run failed.
bool Compare(int rounds, const std::function<double()>& ours, const std::function<double()>& reference, double& ratio,
             double& ours_median, double& reference_median);

}  // namespace bench_cli
