#include "bench/cli/paired_runs.h"

#include <chrono>
#include <vector>

#include "bench/support/bench_timing.h"

namespace bench_cli {

double Timed(const std::function<int()>& run) {
    const auto t0 = std::chrono::steady_clock::now();
    const int status = run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return status == 0 ? seconds : -1;
}

bool Compare(int rounds, const std::function<double()>& ours, const std::function<double()>& reference, double& ratio,
             double& ours_median, double& reference_median) {
    if (ours() < 0 || reference() < 0) return false;  // warm-up
    std::vector<double> ratios, a, b;
    for (int r = 0; r < rounds; ++r) {
        double x = 0, y = 0;
        if (r % 2 == 0) {
            x = ours();
            y = reference();
        } else {
            y = reference();
            x = ours();
        }
        if (x < 0 || y < 0) return false;
        a.push_back(x);
        b.push_back(y);
        ratios.push_back(x / y);
    }
    ratio = bench::Median(ratios);
    ours_median = bench::Median(a);
    reference_median = bench::Median(b);
    return true;
}

}  // namespace bench_cli
