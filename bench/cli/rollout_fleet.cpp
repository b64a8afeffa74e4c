#include "bench/cli/rollout_fleet.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/cli/bench_devices.h"
#include "bench/cli/core_split.h"
#include "bench/cli/paired_runs.h"
#include "bench/cli/tftp_devices.h"
#include "cli/cli.h"
#include "cli/options.h"

namespace bench_cli {

namespace {

namespace fs = std::filesystem;

constexpr int kLargeFleet = 1000;
constexpr int kFleet = 250;
constexpr int kSmallFleet = 20;
constexpr std::chrono::seconds kRestart{2};
constexpr std::uintmax_t kReleaseBytes = 256 * 1024;
// Devices per /24 network of the fleet; the host has an address in each.
constexpr int kPerNetwork = 250;

// Device n of the fleet: 10.80.k.2 to 10.80.k.251 for k = n / 250.
std::string FleetIp(int n) {
    return "10.80." + std::to_string(n / kPerNetwork) + "." + std::to_string(2 + n % kPerNetwork);
}

// The most entries the kernel's neighbour table holds, 0 when unknown. The
// setting shows only in the machine's own network namespace, in which the
// bench starts and from which its threads later move: it is read once, as
// the program starts.
int ReadNeighbourTableLimit() {
    std::ifstream in("/proc/sys/net/ipv4/neigh/default/gc_thresh3");
    int limit = 0;
    in >> limit;
    return limit;
}
const int kNeighbourTableLimit = ReadNeighbourTableLimit();

int NeighbourTableLimit() { return kNeighbourTableLimit; }

std::string FleetMac(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "02:00:00:01:%02X:%02X", (n >> 8) & 0xFF, n & 0xFF);
    return text;
}

// A line of `find --json` for the device.
std::string ListLine(const fake_discovery::FakeDevice& d) {
    return "{\"firmware\":\"" + d.firmware_version + "\",\"gateway\":\"" + d.gateway + "\",\"ip\":\"" + d.ip +
           "\",\"mac\":\"" + d.mac + "\",\"mask\":\"" + d.mask + "\",\"name\":\"" + d.station_name + "\",\"type\":\"" +
           d.device_type + "\"}\n";
}

// A busy process on each of `cores`, for as long as it lives: the machine
// under load.
class CpuLoad {
public:
    explicit CpuLoad(const cpu_set_t& cores) {
        const int count = std::max(1, CPU_COUNT(&cores));
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                (void)::sched_setaffinity(0, sizeof cores, &cores);
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) children_.push_back(pid);
        }
    }
    ~CpuLoad() {
        for (const pid_t pid : children_) ::kill(pid, SIGKILL);
        for (const pid_t pid : children_) ::waitpid(pid, nullptr, 0);
    }
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;
    int Count() const { return static_cast<int>(children_.size()); }

private:
    std::vector<pid_t> children_;
};

// Every device holds a Modbus server, a connection and a TFTP transfer at
// once, and its TFTP server beside: more descriptors than the usual soft
// limit.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

bool RolloutRows(int rounds, std::FILE* results, cli::Environment env, const fs::path& folder, int only) {
    RaiseDescriptorLimit();
    std::string error;
    CoreSplit split;
    if (!ReadCoreSplit(split, error)) {
        std::fprintf(stderr, "the rollout's cores: %s\n", error.c_str());
        return false;
    }
    auto net = netns_fixture::VethPair::Create(&error);
    if (!net) {
        std::fprintf(stderr, "the rollout's network namespace: %s\n", error.c_str());
        return false;
    }
    fake_discovery::FakeDiscoveryResponder discovery(net->Devices(), net->DeviceAddress());
    BenchDevices devices;
    std::vector<std::string> lines;
    // The large fleet takes an entry of the neighbour table per device,
    // beside the machine's own.
    const int table = NeighbourTableLimit();
    const bool large = table >= kLargeFleet + 64;
    const int fleet = only > 0 ? std::min(only, large ? kLargeFleet : kFleet) : large ? kLargeFleet : kFleet;
    for (int k = 0; k * kPerNetwork < fleet; ++k) {
        if (!net->AddHostAddress("10.80." + std::to_string(k) + ".1/24", &error)) {
            std::fprintf(stderr, "host address: %s\n", error.c_str());
            return false;
        }
    }
    // With cores of its own for rigset-cli, each side of the wire receives
    // on its own cores: the devices' end (and their links behind it) on the
    // fake devices', the host's on rigset-cli's.
    if (split.cli && (!ReceiveOnCores(net->Devices(), netns_fixture::kDeviceLink, split.bench) ||
                      !ReceiveOnCores(net->Host(), netns_fixture::kHostLink, *split.cli))) {
        return false;
    }
    const std::string host_mac = HostLinkMac(*net);
    if (host_mac.empty()) {
        std::fprintf(stderr, "the host link's MAC could not be read\n");
        return false;
    }
    // The links first, with one run of ip; then the TFTP servers (a thread
    // per core of the bench's serves them all) and the Modbus fakes.
    const auto set_up_from = std::chrono::steady_clock::now();
    std::vector<DeviceLink> links;
    for (int n = 0; n < fleet; ++n) {
        fake_discovery::FakeDevice d;
        d.mac = FleetMac(n);
        d.ip = FleetIp(n);
        d.device_type = "VOR_K40PN";
        d.usn = "uuid:" + d.mac;
        lines.push_back(ListLine(d));
        links.push_back({"m" + std::to_string(n), d.mac, d.ip + "/24",
                         "10.80." + std::to_string(n / kPerNetwork) + ".1", host_mac});
        (void)discovery.AddDevice(d);
    }
    std::vector<int> indexes;
    if (!MakeDeviceLinks(*net, links, folder / "links.batch", indexes)) return false;
    std::vector<TftpDevice> servers;
    for (int n = 0; n < fleet; ++n) {
        discovery.SetDeviceLink(n, indexes[static_cast<std::size_t>(n)]);
        const fs::path root = folder / ("root" + std::to_string(n));
        fs::create_directories(root);
        devices.roots.push_back(root);
        servers.push_back({FleetIp(n), links[static_cast<std::size_t>(n)].name, root});
    }
    TftpDevices tftp;
    if (!tftp.Start(net->Devices(), servers, CPU_COUNT(&split.bench), error)) {
        std::fprintf(stderr, "the devices' TFTP servers: %s\n", error.c_str());
        return false;
    }
    for (int n = 0; n < fleet; ++n) {
        const auto restarts = [&discovery](int index, fakes::FakeModbusDevice& device) {
            fake_discovery::FakeRestart how;
            how.away = kRestart;
            how.firmware_version = "2.0.0";
            device.SetObserver([&discovery, index, how](const fakes::ModbusRequest& request) {
                if (fakes::IsRebootCommand(request)) discovery.Restart(index, how);
            });
        };
        if (!StartBenchModbus(*net, FleetIp(n), n, devices, restarts)) return false;
    }
    std::fprintf(stderr, "%d devices set up in %.1f s\n", fleet,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - set_up_from).count());
    if (!discovery.Start(&error)) {
        std::fprintf(stderr, "discovery: %s\n", error.c_str());
        return false;
    }
    const fs::path release = folder / "release.rbl";
    {
        std::ofstream file(release, std::ios::binary);
        for (std::uintmax_t i = 0; i < kReleaseBytes; ++i) file.put(static_cast<char>((i * 17 + i / 512) & 0xff));
    }

    platform::NetNamespace::Scope in_host(net->Host());
    if (!in_host.Entered()) return false;
    std::ostringstream out, err;
    env.out = &out;
    env.err = &err;
    // The devices come from their lines, confirmed by the run's one search.
    // The search and a question for a device's version listen as long as the
    // program's own (the other rows shorten the search).
    env.search_ms = ssdp::kSearchDurationMs;
    // Under load the devices' answers get 2 s. Without cores of its own for
    // rigset-cli, the fake devices, which live in this process, share the
    // loaded cores with it, as no device on a wire does: their answers get
    // the time a loaded machine of their own would need. With its own cores,
    // the load is on those (the computer is busy, not the devices), and a
    // job's thread waits there for a core between its connection and the
    // device's answer, a wait that counts against the answer's time.
    constexpr int kLoadedReplyMs = 2000;
    const bool loaded_devices = !split.cli.has_value();
    auto rollout_to = [&](int count, int reply_ms) {
        const fs::path list = folder / ("devices" + std::to_string(count));
        {
            std::ofstream file(list);
            for (int n = 0; n < count; ++n) file << lines[static_cast<std::size_t>(n)];
        }
        for (int n = 0; n < count; ++n) fs::remove(devices.roots[static_cast<std::size_t>(n)] / "release.rbl");
        std::vector<std::string> args = {"firmware",
                                         "upload",
                                         "--yes",
                                         "--expect-version",
                                         "2.0.0",
                                         "--jobs",
                                         std::to_string(std::min(count, cli::kMaxJobs)),
                                         release.string(),
                                         "--devices-from",
                                         list.string()};
        if (reply_ms > 0) args.insert(args.begin() + 2, {"--reply-timeout", std::to_string(reply_ms)});
        return Timed([&] {
            out.str("");
            err.str("");
            const auto from = std::chrono::steady_clock::now();
            // rigset-cli's threads all start from this one.
            const OnCores on_cli_cores(split.cli);
            if (!on_cli_cores.Ok()) {
                std::fprintf(stderr, "rigset-cli could not be moved to cores %s\n", CoreListText(*split.cli).c_str());
                return 1;
            }
            const int status = cli::RunCli(args, env);
            if (status != 0) {
                std::fprintf(stderr, "%s%sthe rollout to %d devices ended with status %d after %.1f s\n",
                             out.str().c_str(), err.str().c_str(), count, status,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
            }
            return status;
        });
    };
    // A row of more fake devices than the bench's cores can serve as a wire
    // would: each device's Modbus answer gets the time a busy machine of its
    // own would need, as under load.
    struct Row {
        int devices;
        const char* goal;
        bool loaded;
        bool crowded;
    };
    for (const Row row : {Row{kSmallFleet, "1.5", false, false}, Row{kFleet, "5", false, false},
                          Row{kFleet, "5", true, false}, Row{kLargeFleet, "5", false, true}}) {
        if (only > 0 && row.devices != only) continue;
        if (row.devices > fleet) {
            std::fprintf(results,
                         "firmware rollout to %d devices not run: the host's entries for them and the machine's own "
                         "need more room in the kernel's neighbour table than its %d entries at most "
                         "(net.ipv4.neigh.default.gc_thresh3, shared by every network namespace and set only from the "
                         "machine's own; the bench changes no setting of the machine): raise it above %d\n",
                         row.devices, table, row.devices + 64);
            continue;
        }
        double ratio = 0, ours = 0, reference = 0;
        // Both sides of a loaded row run under the same load.
        std::unique_ptr<CpuLoad> load;
        if (row.loaded) load = std::make_unique<CpuLoad>(split.cli ? *split.cli : split.bench);
        const int reply_ms = row.loaded || row.crowded ? kLoadedReplyMs : 0;
        if (!Compare(
                rounds, [&] { return rollout_to(row.devices, reply_ms); }, [&] { return rollout_to(1, reply_ms); },
                ratio, ours, reference)) {
            std::fprintf(stderr, "the firmware rollout to %d devices failed\n", row.devices);
            return false;
        }
        std::string loaded;
        if (row.crowded) {
            loaded = " (--reply-timeout " + std::to_string(kLoadedReplyMs) + ": at 500 ms a few of the " +
                     std::to_string(row.devices) + " reboots were answered too late, the " +
                     std::to_string(row.devices) + " fake devices answering from the bench's " +
                     std::to_string(CPU_COUNT(&split.bench)) + " cores, where each device on a wire has its own)";
        } else if (load && loaded_devices) {
            loaded = " under load (a busy process on each of the " + std::to_string(load->Count()) +
                     " cores it may use; --reply-timeout " + std::to_string(kLoadedReplyMs) +
                     ", as the fake devices share those cores)";
        } else if (load) {
            loaded = " under load (a busy process on each of rigset-cli's " + std::to_string(load->Count()) +
                     " cores; --reply-timeout " + std::to_string(kLoadedReplyMs) +
                     ", as at 500 ms a reboot now and then was answered too late on a computer this busy)";
        }
        std::fprintf(results,
                     "firmware rollout of %ju KiB%s, each device rebooted and back with its version after %lld s, %s: "
                     "%d devices --jobs %d %.3f s, one device %.3f s\n",
                     kReleaseBytes / 1024, loaded.c_str(), static_cast<long long>(kRestart.count()),
                     split.Text().c_str(), row.devices, std::min(row.devices, cli::kMaxJobs), ours, reference);
        std::fprintf(results, "ratio rollout %d/1%s (time, the reboot wait included, goal <= %s): %.2f\n", row.devices,
                     load ? " under load" : "", row.goal, ratio);
        std::fflush(results);
    }
    return true;
}

}  // namespace bench_cli
