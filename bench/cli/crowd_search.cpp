#include "bench/cli/crowd_search.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/support/bench_timing.h"
#include "cli/cli.h"
#include "discovery/service_finder.h"
#include "platform/udp_socket.h"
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

// The milliseconds from the first to the last answer of one search as they
// reached this host (the kernel's arrival times), read after the burst.
double BurstSpan(const Segment& segment) {
    platform::NetNamespace::Scope in_host(segment.net->Host());
    std::string request;
    {
        // The search as rigset-cli sends it; the finder's own listener is
        // closed again before the burst.
        ssdp::FinderSetup setup;
        setup.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
        setup.local_address = segment.net->HostAddress();
        const ssdp::ServiceFinder finder(ssdp::kDiscoveryUrl, ssdp::kDiscoveryProduct, ssdp::kDiscoveryVersion,
                                         ssdp::DiscoverySearchTarget(), "", setup);
        request = finder.RequestText();
    }
    platform::UdpSocket listener;
    const int big = 64 * 1024 * 1024;
    const int on = 1;
    if (!listener.Open() || !listener.SetReuseAddress() || !listener.Bind(0, ssdp::kDiscoveryPort) ||
        !listener.JoinGroup(*platform::ParseIpv4(ssdp::kDiscoveryGroup), segment.net->HostAddress()) ||
        ::setsockopt(listener.Handle(), SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big) != 0 ||
        ::setsockopt(listener.Handle(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0 ||
        !listener.SetMulticastInterface(segment.net->HostAddress())) {
        std::fprintf(stderr, "the burst's listener: %s\n", platform::ErrorNumberText(errno).c_str());
        return -1;
    }
    if (!listener.SendTo(request.data(), request.size(), *platform::ParseIpv4(ssdp::kDiscoveryGroup),
                         ssdp::kDiscoveryPort)) {
        std::fprintf(stderr, "the burst's search: %s\n", platform::ErrorNumberText(listener.LastError()).c_str());
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!listener.SetNonBlocking()) return -1;
    std::vector<double> arrivals;
    for (;;) {
        char buffer[2048];
        iovec iov{buffer, sizeof buffer};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_iov = &iov;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(listener.Handle(), &message, 0);
        if (n < 0) break;
        if (std::string_view(buffer, static_cast<std::size_t>(n)).rfind("HTTP/1.1 200 OK", 0) != 0) continue;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
            timespec at{};
            std::memcpy(&at, CMSG_DATA(c), sizeof at);
            arrivals.push_back(static_cast<double>(at.tv_sec) * 1e3 + static_cast<double>(at.tv_nsec) / 1e6);
        }
    }
    if (arrivals.size() != static_cast<std::size_t>(kCrowd)) {
        std::fprintf(stderr, "the burst: %zu answers of %d arrived\n", arrivals.size(), kCrowd);
        return -1;
    }
    return *std::max_element(arrivals.begin(), arrivals.end()) - *std::min_element(arrivals.begin(), arrivals.end());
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
    if (span < 0) return false;
    std::fprintf(results, "crowd: %d devices answer one search back to back, all %d arrived within %.1f ms\n", kCrowd,
                 kCrowd, span);
    std::fprintf(results, "  find lists all %d in every round: %.2f s (searches sent: at most %d), spread: %.2f s\n",
                 kCrowd, bench::Median(ours), most_searches, bench::Median(reference));
    std::fprintf(results, "ratio find crowd burst/spread (time, goal <= 1.1): %.2f\n", bench::Median(ratios));
    return true;
}

}  // namespace bench_cli
