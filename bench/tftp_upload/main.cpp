// Upload of a 4 MiB file to Debian's in.tftpd, which runs in the "devices"
// namespace of a veth pair, measured three ways in the same run:
//   page   the firmware page as the user gets it (offscreen): the click, its
//          worker, the log box fed with every block's line, the console
//          lines and tp.log, until the page is idle again;
//   client our TFTP client alone (its lines built but dropped);
//   tftp   Debian's tftp client (tftp-hpa), the reference, as a process.
// Each round runs the three in turn, the order rotating from round to round.
// Printed: the median rate of each, and per side the median of the rounds'
// ratios of throughput (ours / tftp, higher is better). The page's console
// lines go to /dev/null, as for a program started without a console. Needs
// root (namespaces).
//
//   bench_tftp_upload [rounds] [MiB]

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/bench_timing.h"
#include "device/pages/tab_sub_dialog_tftpclient.h"
#include "device/tftp/firmware_transfer.h"
#include "platform/qt/file_dialog.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "tests/fakes/netns/netns_fixture.h"
#include "tests/fakes/tftp/tftpd_process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using Page = TAB_SUB_DIALOG_TFTPCLIENT;

// The client's lines are built as for the page but not shown.
class Discard : public device::tftp::TransferReport {
public:
    void ClearBox() override {}
    void Box(std::string_view) override {}
    void Console(std::string_view) override {}
};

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

// Tells of each change of a widget's enabled state.
class EnabledWatch : public QObject {
public:
    EnabledWatch(QWidget* widget, std::function<void()> changed) : changed_(std::move(changed)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) changed_();
        return false;
    }

private:
    std::function<void()> changed_;
};

// Runs the event loop until `done` holds. It is asked whenever `widget`
// changes its enabled state, and every millisecond while `widget` is enabled
// (a check every millisecond throughout would wake the user-interface thread
// a thousand times a second, a load that is the harness's, not the page's).
void RunUntil(QWidget* widget, const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer check;
    const auto ask = [&] {
        if (done()) {
            loop.quit();
        } else if (!widget->isEnabled()) {
            check.stop();
        } else if (!check.isActive()) {
            check.start(1);
        }
    };
    QObject::connect(&check, &QTimer::timeout, &loop, ask);
    EnabledWatch watch(widget, [&] { QTimer::singleShot(0, &loop, ask); });
    QTimer::singleShot(0, &loop, ask);
    if (!done()) loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int mib = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const std::uintmax_t size = static_cast<std::uintmax_t>(mib) * 1024 * 1024;

    // The results go to the original standard output; the page's console
    // lines to /dev/null.
    std::FILE* results = ::fdopen(::dup(STDOUT_FILENO), "w");
    if (results == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;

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
    const fs::path received = root.path / "bench.rbl";
    auto arrived = [&] {
        std::error_code ec;
        return fs::file_size(received, ec) == size;
    };

    // The page and its worker live in the host namespace.
    platform::NetNamespace::Scope scope(net->Host());
    if (!scope.Entered()) return 1;
    ::setenv("XDG_STATE_HOME", state.path.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qt_argc = 1;
    char arg0[] = "bench_tftp_upload";
    char* qt_argv[] = {arg0, nullptr};
    QApplication app(qt_argc, qt_argv);

    hostnet::AdapterRecord adapter;
    adapter.address_count = 1;
    adapter.addresses[0] = net->HostAddress();
    hostnet::AdapterTable adapters;
    adapters.Assign({adapter});
    ConnectionInfo info;
    info.device_ipv4 = {192, 0, 2, 2};
    info.device_ip = "192.0.2.2";
    info.device_type = "PELIK_RUNAR";
    info.adapter_index = 0;
    const QString chosen = QString::fromStdString(firmware.string());
    platform::SetFileDialogSeam(
        [chosen](QWidget*, platform::FileDialogKind, const QString&, const QString&) { return chosen; });
    QWidget window;
    auto* page = new Page(&window);
    page->SetConnectionInfo(&info);
    page->SetAdapterTable(&adapters);
    window.resize(640, 480);
    window.show();
    auto* upload = page->findChild<QPushButton*>(QStringLiteral("1028"));

    auto page_side = [&]() -> double {
        fs::remove(received);
        const auto t0 = Clock::now();
        upload->click();
        RunUntil(upload, [&] {
            return page->State(Page::Transfer::Upload) == Page::RequestState::kIdle && upload->isEnabled();
        });
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!arrived() || !page->LogBox()->toPlainText().contains(QStringLiteral("Send file end."))) return -1;
        return static_cast<double>(size) / 1024.0 / seconds;
    };

    device::tftp::TransferSetup setup;
    setup.kind = device::tftp::TransferKind::kUpload;
    setup.device_ipv4 = info.device_ipv4;
    setup.adapter = adapter;
    setup.firmware_path = firmware;
    setup.state_dir = state.path;
    auto client_side = [&]() -> double {
        fs::remove(received);
        Discard report;
        const auto t0 = Clock::now();
        const auto outcome = device::tftp::RunTransfer(setup, report, platform::StopToken());
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (outcome.result != device::tftp::Result::kDone || !arrived()) return -1;
        return static_cast<double>(size) / 1024.0 / seconds;
    };
    auto reference = [&]() -> double {
        fs::remove(received);
        const auto t0 = Clock::now();
        const int rc =
            net->Host().RunProgram({"tftp", "-m", "binary", "192.0.2.2", "-c", "put", firmware.string(), "bench.rbl"});
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        if (rc != 0 || !arrived()) return -1;
        return static_cast<double>(size) / 1024.0 / seconds;
    };

    struct Side {
        const char* name;
        std::function<double()> run;
        std::vector<double> rates;
    };
    std::vector<Side> sides = {{"page", page_side, {}}, {"client", client_side, {}}, {"tftp", reference, {}}};
    // One warm-up each.
    for (Side& s : sides) {
        if (s.run() < 0) {
            std::fprintf(stderr, "%s failed\n", s.name);
            return 1;
        }
    }
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            Side& s = sides[(i + static_cast<std::size_t>(r)) % sides.size()];
            const double rate = s.run();
            if (rate < 0) {
                std::fprintf(stderr, "round %d: %s failed\n", r, s.name);
                return 1;
            }
            s.rates.push_back(rate);
        }
    }
    std::fprintf(results, "tftp upload of %d MiB to in.tftpd, %d rounds\n", mib, rounds);
    for (const Side& s : sides) std::fprintf(results, "%s: %.0f KiB/s\n", s.name, bench::Median(s.rates));
    for (std::size_t k = 0; k < 2; ++k) {
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r) ratios.push_back(sides[k].rates[r] / sides[2].rates[r]);
        std::fprintf(results, "ratio %s/tftp (throughput): %.2f\n", sides[k].name, bench::Median(ratios));
    }
    std::fflush(results);
    platform::SetFileDialogSeam({});
    return 0;
}
