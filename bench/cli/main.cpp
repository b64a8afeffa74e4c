// rigset-cli against fake devices in the "devices" namespace of a veth pair,
// measured in one run:
//   export   `params export` from 8 motor drivers with --jobs 8, against the
//            same command for one of them alone (time, lower is better);
//   upload   `firmware upload` of a 4 MiB file to 8 devices at once (each
//            with its own in.tftpd), against one device alone (time);
//   rollout  `firmware upload --expect-version` to 20, 250 (also under load) and 1,000 devices
//            given by their lines, with --jobs as many, each rebooted and
//            asked for its version until it announces the new one (each
//            device restarts for 2 s), against the same rollout to one
//            device (time, the reboot wait included; rollout_fleet.h);
//            `bench_cli rollout [rounds] [devices]` runs these rows alone
//            (with `devices`, only the rows of that many); with
//            RIGSET_BENCH_CLI_CORES=LIST (e.g. "0,1") rigset-cli's threads
//            run on those cores and the fake devices stay on the cores the
//            bench was started on (`taskset -c 4-7 bench_cli rollout`), as
//            on a wire, where each device has a CPU of its own;
//   single   the upload to one device through rigset-cli, against the
//            firmware page's client (device::tftp::RunTransfer) alone
//            (throughput, higher is better);
//   process  `params show` of one device given as its line of `find --json`
//            (standard input), the program rigset-cli run as a whole
//            process, against a plain libmodbus program that reads the same
//            registers (time). Both run as the user "nobody", as a person
//            who may not run the network helper; what makes up the rest is
//            printed below the ratio: starting a process, starting
//            rigset-cli (loading Qt and the other libraries), the search a
//            device given by its address needs, and the ARP probe's window
//            where the helper may run (root).
//   member   the same, both run as a member of the group `rigset` (a user
//            the bench adds and removes), with rigset-cli and its network
//            helper laid out as installed: the ARP check runs through the
//            helper, as on a commissioning laptop; and against mbpoll
//            (Debian's) reading the same registers, one run per block, the
//            ratio the goal is set for.
//   list     --devices-from of 346,000 addresses read and merged, against
//            the same lines put into a hash set (time).
//   crowd    `find` of 1,000 devices that answer one search back to back,
//            every one listed, against the same devices answering one a
//            millisecond (time); `bench_cli crowd [rounds]` runs it alone.
// Each round runs both sides of a comparison, the order alternating; the
// ratio printed is the median of the rounds' ratios, ours / reference. The
// search before a parameter command is shortened to 200 ms in both sides,
// so that the comparison shows the serving of the devices. Needs root
// (namespaces).
//
//   bench_cli [rounds] [MiB]
//   bench_cli crowd [rounds]
//   bench_cli rollout [rounds] [devices]

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/cli/bench_devices.h"
#include "bench/cli/crowd_search.h"
#include "bench/cli/group_member.h"
#include "bench/cli/long_list.h"
#include "bench/cli/paired_runs.h"
#include "bench/cli/rollout_fleet.h"
#include "bench/cli/whole_process.h"
#include "bench/support/bench_timing.h"
#include "cli/cli.h"
#include "device/tftp/firmware_transfer.h"
#include "discovery/adapter_table.h"
#include "platform/net_helper.h"
#include "platform/net_helper_access.h"
#include "params/transfer/param_registers.h"
#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/fakes/netns/netns_fixture.h"
#include "tests/fakes/tftp/tftpd_process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kDevices = 8;

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "cli_bench.XXXXXX").string();
        path = ::mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

std::string IpOf(int n) { return "192.0.2." + std::to_string(10 + n); }

std::string MacOf(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "02:00:00:00:00:%02X", n);
    return text;
}

using bench_cli::Compare;
using bench_cli::Timed;

// The MAC of the devices' end of the link ("aa:bb:cc:dd:ee:ff"); empty when
// it cannot be read.
std::string LinkMac(const netns_fixture::VethPair& net) {
    platform::NetNamespace::Scope in_devices(net.Devices());
    if (!in_devices.Entered()) return {};
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    ifreq request{};
    std::snprintf(request.ifr_name, sizeof request.ifr_name, "%s", netns_fixture::kDeviceLink);
    const bool read = ::ioctl(fd, SIOCGIFHWADDR, &request) == 0;
    ::close(fd);
    if (!read) return {};
    platform::MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) mac[i] = static_cast<std::uint8_t>(request.ifr_hwaddr.sa_data[i]);
    return platform::FormatMac(mac);
}

// The median seconds of `rounds` runs (after one to warm up); -1 when any
// failed.
double MedianSeconds(int rounds, const bench_cli::ProcessRun& run) {
    std::string failure;
    if (bench_cli::TimeProcess(run, &failure) < 0) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return -1;
    }
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const double t = bench_cli::TimeProcess(run, &failure);
        if (t < 0) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            return -1;
        }
        times.push_back(t);
    }
    return bench::Median(times);
}

// Compare() of two whole processes; a run that fails says why on standard
// error.
bool CompareProcesses(int rounds, const bench_cli::ProcessRun& ours, const bench_cli::ProcessRun& reference,
                      double& ratio, double& ours_median, double& reference_median) {
    auto timed = [](const bench_cli::ProcessRun& run) {
        std::string failure;
        const double t = bench_cli::TimeProcess(run, &failure);
        if (t < 0) std::fprintf(stderr, "%s\n", failure.c_str());
        return t;
    };
    return Compare(
        rounds, [&] { return timed(ours); }, [&] { return timed(reference); }, ratio, ours_median, reference_median);
}

// The whole-process row's two programs run as a member of the group
// `rigset`, whom the network helper serves; `nobody_median` is rigset-cli's
// time as nobody, who skips the ARP check.
bool GroupMemberRow(int rounds, std::FILE* results, const bench_cli::ProcessRun& ours_as_nobody,
                    const bench_cli::ProcessRun& reference_as_nobody, double nobody_median) {
    const bench_cli::GroupMember member;
    if (!member.Ok()) {
        std::fprintf(stderr, "the group member's row: %s\n", member.Failure().c_str());
        return false;
    }
    const TempFolder installed;
    std::string failure;
    const fs::path cli = bench_cli::InstallWithHelper(installed.path, RIGSET_CLI_PROGRAM, RIGSET_NET_HELPER_PROGRAM,
                                                      member.Group(), &failure);
    if (cli.empty()) {
        std::fprintf(stderr, "the group member's row: %s\n", failure.c_str());
        return false;
    }
    // The member must be one the helper serves, or the row would measure
    // the refusal.
    const bench_cli::RunAs user = member.User();
    const platform::NetHelperUser helper_user{user.uid, user.gid, {user.groups.begin(), user.groups.end()}, true};
    if (!platform::CanRunNetHelper(helper_user, platform::NetHelperPathBeside(cli))) {
        std::fprintf(stderr, "the group member's row: the helper beside %s would not serve the member\n", cli.c_str());
        return false;
    }
    bench_cli::ProcessRun ours = ours_as_nobody;
    ours.argv[0] = cli.string();
    ours.as_user = user;
    bench_cli::ProcessRun reference = reference_as_nobody;
    reference.as_user = user;
    double ratio = 0, ours_median = 0, reference_median = 0;
    if (!CompareProcesses(rounds, ours, reference, ratio, ours_median, reference_median)) return false;
    // mbpoll (Debian's) reading the same registers, one run per block as it
    // reads them, in one shell: the tool a user would compare with.
    std::string polls;
    const std::string mbpoll = "mbpoll -m tcp -p 50002 -a 255 -0 -1 ";
    polls = mbpoll + "-t 3 -r 0 -c 1 " + IpOf(kDevices) + " >/dev/null";
    for (std::size_t i = 3; i < reference_as_nobody.argv.size(); ++i) {
        const std::string& block = reference_as_nobody.argv[i];
        const std::size_t colon = block.find(':');
        polls += " && " + mbpoll + "-t 4 -r " + block.substr(0, colon) + " -c " + block.substr(colon + 1) + " " +
                 IpOf(kDevices) + " >/dev/null";
    }
    bench_cli::ProcessRun poll_run{{"/bin/sh", "-c", polls}, {}, false, user};
    double mbpoll_ratio = 0, mbpoll_median = 0, unused = 0;
    const bool have_mbpoll = std::system("command -v mbpoll >/dev/null 2>&1") == 0 &&
                             CompareProcesses(rounds, ours, poll_run, mbpoll_ratio, unused, mbpoll_median);
    std::fprintf(results,
                 "params show of one device given as its find --json line, as a whole process (as a member of the "
                 "group rigset):\n");
    std::fprintf(results, "  rigset-cli %.4f s, plain libmodbus program %.4f s\n", ours_median, reference_median);
    std::fprintf(results, "  against the plain libmodbus program: %.2f\n", ratio);
    if (have_mbpoll) {
        std::fprintf(results, "  mbpoll reading the same registers (one run per block): %.4f s\n", mbpoll_median);
        std::fprintf(results, "ratio params show as a member of rigset/mbpoll (time, goal <= 3): %.2f\n", mbpoll_ratio);
    } else {
        std::fprintf(results, "  mbpoll is not installed (scripts/deps.sh test installs it): no ratio against it\n");
    }
    std::fprintf(results, "  the ARP check through the helper: +%.4f s against the same line as nobody\n",
                 ours_median - nobody_median);
    std::fflush(results);
    return true;
}

// `params show` of the device at IpOf(kDevices) as a whole process against
// the plain libmodbus program, and what makes up the difference.
bool WholeProcessRow(int rounds, std::FILE* results, const std::function<int(std::vector<std::string>)>& cli_run,
                     std::ostringstream& cli_out) {
    if (!bench_cli::CanRunAsNobody()) {
        std::fprintf(stderr, "the whole-process row runs its programs as the user nobody: needs root and that user\n");
        return false;
    }
    // The device's line as `find --json` prints it.
    if (cli_run({"find", "--json"}) != 0) return false;
    std::string line;
    std::istringstream lines(cli_out.str());
    for (std::string l; std::getline(lines, l);) {
        if (l.find("\"" + IpOf(kDevices) + "\"") != std::string::npos) line = l + "\n";
    }
    if (line.empty()) {
        std::fprintf(stderr, "find --json did not list the device of the whole-process row\n");
        return false;
    }
    bench_cli::ProcessRun ours{{RIGSET_CLI_PROGRAM, "params", "show", "--devices-from", "-"}, line, true};
    bench_cli::ProcessRun reference{{RIGSET_PLAIN_READ_PROGRAM, IpOf(kDevices), "50002"}, {}, true};
    for (const params::RegisterBlock& block : params::ParamRegisterBlocks(4)) {
        reference.argv.push_back(std::to_string(block.start) + ":" + std::to_string(block.count));
    }
    double ratio = 0, ours_median = 0, reference_median = 0;
    if (!CompareProcesses(rounds, ours, reference, ratio, ours_median, reference_median)) return false;
    const double process = MedianSeconds(rounds, {{"/bin/true"}, {}, true});
    const double start = MedianSeconds(rounds, {{RIGSET_CLI_PROGRAM, "--help"}, {}, true});
    const double searched = MedianSeconds(rounds, {{RIGSET_CLI_PROGRAM, "params", "show", IpOf(kDevices)}, {}, true});
    const double as_root = MedianSeconds(rounds, {ours.argv, line, false});
    if (process < 0 || start < 0 || searched < 0 || as_root < 0) return false;
    std::fprintf(results, "params show of one device given as its find --json line, as a whole process (as nobody):\n");
    std::fprintf(results, "  rigset-cli %.4f s, plain libmodbus program %.4f s\n", ours_median, reference_median);
    std::fprintf(results, "ratio params show/libmodbus (time, goal <= 4): %.2f\n", ratio);
    std::fprintf(results,
                 "  what makes up rigset-cli's time: starting a process %.4f s, starting rigset-cli (loading Qt and "
                 "the libraries, --help) %.4f s, the rest (adapters, ARP check, connection, reads, table) %.4f s\n",
                 process, start - process, ours_median - start);
    std::fprintf(results, "  the same device given by its address: %.4f s (the search +%.4f s)\n", searched,
                 searched - ours_median);
    std::fprintf(results,
                 "  the same line as root, where the network helper may run: %.4f s (the ARP probe's window +%.4f s)\n",
                 as_root, as_root - ours_median);
    std::fflush(results);
    return GroupMemberRow(rounds, results, ours, reference, ours_median);
}

// The fakes share one link, whose MAC the ARP check would take for a second
// station: no station answers here.
platform::ArpProbeResult NoStation(const platform::ArpProbeRequest&, platform::StopToken) {
    platform::ArpProbeResult result;
    result.code = platform::kArpNoAnswer;
    return result;
}

int NoNeighbours(std::vector<platform::Ipv4Neighbour>& rows) {
    rows.clear();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "crowd") {
        std::FILE* results = ::fdopen(::dup(STDOUT_FILENO), "w");
        if (results == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
        std::cout.setstate(std::ios::badbit);
        const bool ran = bench_cli::CrowdSearchRow(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5, results);
        std::fclose(results);
        return ran ? 0 : 1;
    }
    if (argc > 1 && std::string(argv[1]) == "rollout") {
        std::FILE* results = ::fdopen(::dup(STDOUT_FILENO), "w");
        if (results == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
        std::cout.setstate(std::ios::badbit);
        const TempFolder files, state;
        cli::Environment env;
        env.arp_probe = NoStation;
        env.neighbours = NoNeighbours;
        env.state_dir = state.path;
        const bool ran = bench_cli::RolloutRows(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5, results, env,
                                                files.path, argc > 3 ? std::max(1, std::atoi(argv[3])) : 0);
        std::fclose(results);
        return ran ? 0 : 1;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int mib = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const std::uintmax_t size = static_cast<std::uintmax_t>(mib) * 1024 * 1024;
    // The lower layers' console lines go nowhere.
    std::FILE* results = ::fdopen(::dup(STDOUT_FILENO), "w");
    if (results == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    std::cout.setstate(std::ios::badbit);

    std::string error;
    auto net = netns_fixture::VethPair::Create(&error);
    if (!net) {
        std::fprintf(stderr, "network namespace: %s\n", error.c_str());
        return 1;
    }
    TempFolder files, state, out;
    fake_discovery::FakeDiscoveryResponder discovery(net->Devices(), net->DeviceAddress());
    bench_cli::BenchDevices devices;
    // Device n: it answers the search, has a motor driver's parameter table
    // and in.tftpd behind its address. False with a message said when it
    // could not be made.
    auto add_device = [&](int n) {
        fake_discovery::FakeDevice d;
        d.mac = MacOf(n);
        d.ip = IpOf(n);
        d.device_type = "VOR_K40PN";
        d.usn = "uuid:" + d.mac;
        return bench_cli::AddBenchDevice(*net, discovery, d, files.path / ("root" + std::to_string(n)), devices);
    };
    for (int n = 0; n < kDevices; ++n) {
        if (!add_device(n)) return 1;
    }
    // The device of the whole-process row: its own program does the ARP
    // check against the kernel's neighbour table, so the device reports the
    // MAC of the link that answers for it.
    std::unique_ptr<fakes::FakeModbusDevice> process_device;
    {
        fake_discovery::FakeDevice d;
        d.mac = LinkMac(*net);
        d.ip = IpOf(kDevices);
        d.device_type = "VOR_K40PN";
        d.usn = "uuid:process-row";
        if (d.mac.empty() || !net->AddDeviceAddress(d.ip + "/24", &error)) {
            std::fprintf(stderr, "the whole-process row's device: %s\n", d.mac.empty() ? "no MAC" : error.c_str());
            return 1;
        }
        discovery.AddDevice(d);
        platform::NetNamespace::Scope in_devices(net->Devices());
        process_device = std::make_unique<fakes::FakeModbusDevice>(fakes::ParamTableRegisterMap(4));
        process_device->SetLogging(false);
        if (!process_device->Start(d.ip, 50002)) {
            std::fprintf(stderr, "modbus: %s\n", process_device->ErrorText().c_str());
            return 1;
        }
    }
    if (!discovery.Start(&error)) {
        std::fprintf(stderr, "discovery: %s\n", error.c_str());
        return 1;
    }
    const fs::path firmware = files.path / "bench.rbl";
    {
        std::ofstream file(firmware, std::ios::binary);
        for (std::uintmax_t i = 0; i < size; ++i) file.put(static_cast<char>((i * 31 + i / 4096) & 0xff));
    }

    platform::NetNamespace::Scope in_host(net->Host());
    if (!in_host.Entered()) return 1;
    std::ostringstream sink_out, sink_err;
    cli::Environment env;
    env.out = &sink_out;
    env.err = &sink_err;
    env.search_ms = 200;
    env.arp_probe = NoStation;
    env.neighbours = NoNeighbours;
    env.state_dir = state.path;
    auto cli_run = [&](std::vector<std::string> args) {
        sink_out.str("");
        sink_err.str("");
        const int status = cli::RunCli(args, env);
        if (status != 0) std::fprintf(stderr, "%s%s", sink_out.str().c_str(), sink_err.str().c_str());
        return status;
    };
    auto export_from = [&](int count) {
        std::vector<std::string> args = {"params", "export", "--jobs", "8", "--out", out.path.string()};
        for (int n = 0; n < count; ++n) args.push_back(MacOf(n));
        return Timed([&] { return cli_run(args); });
    };
    auto upload_to = [&](int count) {
        std::vector<std::string> args = {"firmware", "upload", "--yes", "--jobs", "8", firmware.string()};
        for (int n = 0; n < count; ++n) {
            fs::remove(devices.roots[static_cast<std::size_t>(n)] / "bench.rbl");
            args.push_back(IpOf(n));
        }
        return Timed([&] { return cli_run(args); });
    };
    auto client_alone = [&]() {
        fs::remove(devices.roots[0] / "bench.rbl");
        hostnet::AdapterTable adapters;
        std::vector<hostnet::AdapterRecord> records;
        hostnet::ReadAdapters(records);
        device::tftp::TransferSetup setup;
        setup.kind = device::tftp::TransferKind::kUpload;
        setup.device_ipv4 = {192, 0, 2, 10};
        if (!records.empty()) setup.adapter = records.front();
        setup.firmware_path = firmware;
        setup.state_dir = state.path;
        class Discard : public device::tftp::TransferReport {
        public:
            void ClearBox() override {}
            void Box(std::string_view) override {}
            void Console(std::string_view) override {}
        } report;
        return Timed([&] {
            return device::tftp::RunTransfer(setup, report, platform::StopToken()).result == device::tftp::Result::kDone
                       ? 0
                       : 1;
        });
    };

    double ratio = 0, ours = 0, reference = 0;
    std::fprintf(results, "rigset-cli against fake devices, %d rounds\n", rounds);
    if (!Compare(
            rounds, [&] { return export_from(kDevices); }, [&] { return export_from(1); }, ratio, ours, reference)) {
        std::fprintf(stderr, "params export failed\n");
        return 1;
    }
    std::fprintf(results, "params export: 8 devices --jobs 8 %.3f s, one device %.3f s\n", ours, reference);
    std::fprintf(results, "ratio export 8/1 (time, goal <= 1.5): %.2f\n", ratio);

    if (!Compare(
            rounds, [&] { return upload_to(kDevices); }, [&] { return upload_to(1); }, ratio, ours, reference)) {
        std::fprintf(stderr, "firmware upload failed\n");
        return 1;
    }
    std::fprintf(results, "firmware upload of %d MiB: 8 devices at once %.3f s, one device %.3f s\n", mib, ours,
                 reference);
    std::fprintf(results, "ratio upload 8/1 (time, goal <= 2): %.2f\n", ratio);

    if (!bench_cli::RolloutRows(rounds, results, env, files.path / "rollout")) return 1;

    // Throughput: the client's time over rigset-cli's.
    if (!Compare(
            rounds, client_alone, [&] { return upload_to(1); }, ratio, ours, reference)) {
        std::fprintf(stderr, "single upload failed\n");
        return 1;
    }
    std::fprintf(results, "one device: rigset-cli %.3f s, the page's client alone %.3f s\n", reference, ours);
    std::fprintf(results, "ratio rigset-cli/client (throughput, goal >= 0.95): %.2f\n", ratio);
    if (!bench_cli::CrowdSearchRow(rounds, results)) {
        std::fprintf(stderr, "the crowd row failed\n");
        return 1;
    }
    if (!bench_cli::LongListRow(rounds, results)) {
        std::fprintf(stderr, "the long list failed\n");
        return 1;
    }
    std::fflush(results);
    return WholeProcessRow(rounds, results, cli_run, sink_out) ? 0 : 1;
}
