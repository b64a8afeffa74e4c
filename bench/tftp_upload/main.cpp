// Upload rate of our TFTP client against Debian's tftp client (tftp-hpa),
// both sending the same 4 MiB file to Debian's in.tftpd, which runs in the
// "devices" namespace of a veth pair; the clients run in the "host"
// namespace. The two clients take turns, round by round (which one goes
// first alternates too); the rates are the medians of the rounds and the
// ratio the median of the paired rounds' ratios. Needs root (namespaces).
//
//   bench_tftp_upload [rounds] [MiB]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/tftp/firmware_transfer.h"
#include "tests/fakes/netns/netns_fixture.h"
#include "tests/fakes/tftp/tftpd_process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Our client's lines are built as for the page but not shown.
class Discard : public device::tftp::TransferReport {
public:
    void ClearBox() override {}
    void Box(std::string_view) override {}
    void Console(std::string_view) override {}
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "tftp_bench.XXXXXX").string();
        path = ::mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int mib = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const std::uintmax_t size = static_cast<std::uintmax_t>(mib) * 1024 * 1024;

    std::string error;
    auto net = netns_fixture::VethPair::Create(&error);
    if (!net) {
        std::fprintf(stderr, "network namespace: %s\n", error.c_str());
        return 1;
    }
    TempFolder root, files, state;
    if (root.path.empty() || files.path.empty() || state.path.empty()) return 1;
    auto tftpd = fakes::TftpdProcess::Start(net->Devices(), "192.0.2.2", root.path, &error);
    if (!tftpd) {
        std::fprintf(stderr, "in.tftpd: %s\n", error.c_str());
        return 1;
    }
    const fs::path firmware = files.path / "bench.rbl";
    {
        std::ofstream out(firmware, std::ios::binary);
        for (std::uintmax_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 31 + i / 4096) & 0xff));
    }

    device::tftp::TransferSetup setup;
    setup.kind = device::tftp::TransferKind::kUpload;
    setup.device_ipv4 = {192, 0, 2, 2};
    hostnet::AdapterRecord adapter;
    adapter.address_count = 1;
    adapter.addresses[0] = net->HostAddress();
    setup.adapter = adapter;
    setup.firmware_path = firmware;
    setup.state_dir = state.path;

    auto ours = [&]() -> double {
        fs::remove(root.path / "bench.rbl");
        Discard report;
        device::tftp::TransferOutcome outcome;
        double seconds = 0;
        net->Host().Run([&] {
            const auto t0 = Clock::now();
            outcome = device::tftp::RunTransfer(setup, report, platform::StopToken());
            seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        });
        if (outcome.result != device::tftp::Result::kDone || fs::file_size(root.path / "bench.rbl") != size) return -1;
        return static_cast<double>(size) / 1024.0 / seconds;
    };
    auto reference = [&]() -> double {
        fs::remove(root.path / "bench.rbl");
        const auto t0 = Clock::now();
        const int rc =
            net->Host().RunProgram({"tftp", "-m", "binary", "192.0.2.2", "-c", "put", firmware.string(), "bench.rbl"});
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        std::error_code ec;
        if (rc != 0 || fs::file_size(root.path / "bench.rbl", ec) != size) return -1;
        return static_cast<double>(size) / 1024.0 / seconds;
    };

    // One warm-up each.
    if (ours() < 0) {
        std::fprintf(stderr, "our client failed\n");
        return 1;
    }
    if (reference() < 0) {
        std::fprintf(stderr, "tftp (package tftp-hpa) failed\n");
        return 1;
    }
    std::vector<double> our_rates, ref_rates, ratios;
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        if (r % 2 == 0) {
            a = ours();
            b = reference();
        } else {
            b = reference();
            a = ours();
        }
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "round %d failed\n", r);
            return 1;
        }
        our_rates.push_back(a);
        ref_rates.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("tftp upload of %d MiB to in.tftpd, %d rounds\n", mib, rounds);
    std::printf("ours: %.0f KiB/s\n", Median(our_rates));
    std::printf("tftp (tftp-hpa): %.0f KiB/s\n", Median(ref_rates));
    std::printf("ratio ours/tftp: %.2f\n", Median(ratios));
    return 0;
}
