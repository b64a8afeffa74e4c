#include "bench/cli/crowd_search.h"

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/bench_timing.h"
#include "cli/cli.h"
#include "discovery/service_finder.h"
#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/netns/netns_fixture.h"

namespace bench_cli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCrowd = 1000;

// A segment of its own with the crowd on it; each device answers
// `spread_ms` * its number milliseconds after the search (0: at once).
struct Segment {
    std::unique_ptr<netns_fixture::VethPair> net;
    std::unique_ptr<fake_discovery::FakeDiscoveryResponder> devices;
};

bool MakeSegment(int spread_ms, Segment& segment) {
    std::string error;
    segment.net = netns_fixture::VethPair::Create(&error);
    if (!segment.net) {
        std::fprintf(stderr, "network namespace: %s\n", error.c_str());
        return false;
    }
    segment.devices =
        std::make_unique<fake_discovery::FakeDiscoveryResponder>(segment.net->Devices(), segment.net->DeviceAddress());
    for (int n = 0; n < kCrowd; ++n) {
        fake_discovery::FakeDevice d;
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:00:00:01:%02X:%02X", (n >> 8) & 0xFF, n & 0xFF);
        d.mac = mac;
        d.ip = "10." + std::to_string(n >> 8) + "." + std::to_string(n & 0xFF) + ".1";
        d.usn = "uuid:" + d.mac;
        d.script.answer_delay_ms = spread_ms * n;
        segment.devices->AddDevice(d);
    }
    if (!segment.devices->Start(&error)) {
        std::fprintf(stderr, "discovery: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The milliseconds from the first to the last answer of one search, as a
// listener that only reads hears them.
double BurstSpan(const Segment& segment) {
    platform::NetNamespace::Scope in_host(segment.net->Host());
    ssdp::FinderSetup setup;
    setup.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    setup.local_address = segment.net->HostAddress();
    ssdp::ServiceFinder finder(ssdp::kDiscoveryUrl, ssdp::kDiscoveryProduct, ssdp::kDiscoveryVersion,
                               ssdp::DiscoverySearchTarget(), "", setup);
    std::vector<Clock::time_point> heard;
    finder.SendSearchRequest();
    finder.CollectAnswers(
        [&heard](const ssdp::ServiceFinder::ServiceUpdateEvent& event) {
            if (event.kind == ssdp::ServiceFinder::ServiceUpdateEvent::kResponse) heard.push_back(Clock::now());
        },
        1500);
    if (heard.size() < 2) return -1;
    return std::chrono::duration<double, std::milli>(heard.back() - heard.front()).count();
}

// Seconds of one `find --json` on the segment; -1 when it failed or did not
// list the whole crowd.
double TimedFind(const Segment& segment, int& searches) {
    platform::NetNamespace::Scope in_host(segment.net->Host());
    std::ostringstream out, err;
    cli::Environment env;
    env.out = &out;
    env.err = &err;
    const std::size_t before = segment.devices->Requests().size();
    const auto t0 = Clock::now();
    const int status = cli::RunCli({"find", "--json"}, env);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    searches = static_cast<int>(segment.devices->Requests().size() - before);
    int listed = 0;
    for (const char c : out.str()) listed += c == '\n' ? 1 : 0;
    if (status != 0 || listed != kCrowd) {
        std::fprintf(stderr, "find listed %d of %d (status %d): %s\n", listed, kCrowd, status, err.str().c_str());
        return -1;
    }
    return seconds;
}

}  // namespace

bool CrowdSearchRow(int rounds, std::FILE* results) {
    Segment burst, spread;
    if (!MakeSegment(0, burst) || !MakeSegment(1, spread)) return false;
    const double span = BurstSpan(burst);
    std::vector<double> ratios, ours, reference;
    int most_searches = 0;
    for (int r = 0; r < rounds; ++r) {
        int searches = 0, unused = 0;
        const double x = TimedFind(burst, searches);
        const double y = TimedFind(spread, unused);
        if (x < 0 || y < 0) return false;
        most_searches = std::max(most_searches, searches);
        ours.push_back(x);
        reference.push_back(y);
        ratios.push_back(x / y);
    }
    std::fprintf(results, "crowd: %d devices answer one search back to back, all %d heard within %.1f ms\n", kCrowd,
                 kCrowd, span);
    std::fprintf(results, "  find lists all %d in every round: %.2f s (searches sent: at most %d), spread: %.2f s\n",
                 kCrowd, bench::Median(ours), most_searches, bench::Median(reference));
    std::fprintf(results, "ratio find crowd burst/spread (time, goal <= 1.1): %.2f\n", bench::Median(ratios));
    return true;
}

}  // namespace bench_cli
