#include "bench/cli/long_list.h"

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bench/support/bench_timing.h"
#include "cli/run/device_list.h"

namespace bench_cli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 346000;

std::string LongList() {
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        text += "10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 0xFF) + "." +
                std::to_string(i & 0xFF) + "\n";
    }
    return text;
}

template <typename Work>
double Seconds(Work work) {
    const auto t0 = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

bool LongListRow(int rounds, std::FILE* results) {
    const std::string text = LongList();
    if (text.size() > cli::kMaxDeviceListBytes) return false;
    std::size_t merged = 0;
    const auto ours = [&] {
        const cli::DeviceListResult list = cli::ParseDeviceList(text, "list", Language::English);
        std::vector<std::string> notes;
        merged = cli::MergeDevices({}, list.devices, notes, Language::English).size();
    };
    const auto reference = [&] {
        std::unordered_set<std::string_view> lines;
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            lines.insert(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        merged = lines.size();
    };
    std::vector<double> ratios, a;
    for (int r = 0; r < rounds; ++r) {
        const double x = Seconds(ours);
        if (merged != static_cast<std::size_t>(kLines)) return false;
        const double y = Seconds(reference);
        a.push_back(x);
        ratios.push_back(x / y);
    }
    (void)std::fprintf(results, "--devices-from of %d lines (%zu bytes): read and merged in %.3f s\n", kLines,
                       text.size(), bench::Median(a));
    (void)std::fprintf(results, "ratio long list/hash set (time, goal: a few seconds at most): %.2f\n",
                       bench::Median(ratios));
    return true;
}

}  // namespace bench_cli
