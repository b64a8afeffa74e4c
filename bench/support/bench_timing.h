#pragma once

// Timing shared by the benchmarks. Each side of a comparison runs as many
// repetitions as last at least a minimum time (200 ms unless told
// otherwise), the two sides alternate over several rounds, so that a load on
// the machine hits both alike, and the figures printed are medians: the
// time per unit of each side, and the ratio ours / reference of the paired
// rounds.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

using Seconds = std::chrono::duration<double>;
inline constexpr Seconds kMinimumRun = std::chrono::milliseconds(200);
inline constexpr int kRounds = 7;

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One side: `run`(n) does n repetitions of the work, each `units` units
// (telegrams, steps, ...) large.
struct Side {
    std::function<void(long long repetitions)> run;
    double units = 1;
};

inline double SecondsOf(const Side& side, long long repetitions) {
    const auto start = std::chrono::steady_clock::now();
    side.run(repetitions);
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

// The repetitions that take at least `minimum` (the first run warms up).
inline long long RepetitionsFor(const Side& side, Seconds minimum = kMinimumRun) {
    long long repetitions = 1;
    for (;;) {
        const double took = SecondsOf(side, repetitions);
        if (took >= minimum.count()) return repetitions;
        // Straight to the estimate once a run is long enough to go by,
        // doubling before.
        const double factor = took >= minimum.count() / 16 ? minimum.count() / took * 1.1 : 2;
        repetitions = std::max(repetitions + 1, static_cast<long long>(static_cast<double>(repetitions) * factor));
    }
}

// Seconds per unit of one side, the median of `rounds` runs.
inline double PerUnit(const Side& side, int rounds = kRounds, Seconds minimum = kMinimumRun) {
    const long long n = RepetitionsFor(side, minimum);
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) times.push_back(SecondsOf(side, n) / (static_cast<double>(n) * side.units));
    return Median(times);
}

struct Comparison {
    double ours = 0;       // seconds per unit, median
    double reference = 0;  // seconds per unit, median
    double ratio = 0;      // median of the rounds' ours / reference
};

inline Comparison Compare(const Side& ours, const Side& reference, int rounds = kRounds,
                          Seconds minimum = kMinimumRun) {
    const long long n_ours = RepetitionsFor(ours, minimum);
    const long long n_reference = RepetitionsFor(reference, minimum);
    std::vector<double> o, f, ratios;
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        // Alternate which side goes first.
        if (r % 2 == 0) {
            a = SecondsOf(ours, n_ours);
            b = SecondsOf(reference, n_reference);
        } else {
            b = SecondsOf(reference, n_reference);
            a = SecondsOf(ours, n_ours);
        }
        o.push_back(a / (static_cast<double>(n_ours) * ours.units));
        f.push_back(b / (static_cast<double>(n_reference) * reference.units));
        ratios.push_back(o.back() / f.back());
    }
    return {Median(o), Median(f), Median(ratios)};
}

}  // namespace bench
