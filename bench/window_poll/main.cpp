// What a debug window costs while it polls. Real windows (offscreen) run
// against the fake Modbus device in a network namespace of their own (on
// loopback there), each beside a plain libmodbus loop that sends the same
// requests in the same order with the same 1 ms pause, in the same run:
//
//  - poll cycles per second of the window and of the plain loop, and their
//    ratio (window / plain), with the device's values standing still and
//    changing every cycle;
//  - CPU time of the user-interface thread per second of polling (its
//    timers and repaints), beside that of the communication thread and of
//    the plain loop's thread;
//  - four windows on four devices against one window: cycles per second of
//    each of the four over those of the one (per window), and the
//    user-interface thread's CPU time.
//
// Window and plain rounds alternate (which one goes first alternates too),
// so that the load of the machine hits both alike; figures are medians of
// the rounds, ratios medians of the paired rounds' ratios. Cycles are
// counted by the device: the request that each cycle makes exactly once.
//
//   bench_window_poll [seconds per round] [rounds] [one|four|all] [16/16|motor]
//
// The third argument runs only the one-window or the four-window figures,
// the fourth only the windows whose name contains it.

#include "bench/support/bench_timing.h"
#include "bench/window_poll/fake_bench_device.h"
#include "bench/window_poll/plain_poll_loop.h"
#include "bench/window_poll/thread_cpu.h"
#include "bench/window_poll/window_kinds.h"
#include "bench/window_poll/window_session.h"
#include "platform/net_namespace.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace window_poll;
using Clock = std::chrono::steady_clock;

constexpr int kDevices = 4;
constexpr auto kWarmUp = std::chrono::milliseconds(300);
constexpr auto kStartTimeout = std::chrono::seconds(10);

// Runs the user-interface thread's event loop for `duration`.
void RunEvents(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitUntil(const std::function<bool()>& done) {
    const auto end = Clock::now() + kStartTimeout;
    while (!done()) {
        if (Clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

using CpuClock = std::function<std::optional<double>()>;

// One measured stretch of polling.
struct Sample {
    std::vector<double> rates;       // cycles per second, per device
    double ui_cpu = 0;               // share of a core
    std::vector<double> thread_cpu;  // share of a core, per clock
};

Sample Measure(const std::vector<BenchDevice*>& devices, const std::vector<CpuClock>& clocks,
               std::chrono::milliseconds duration) {
    RunEvents(std::chrono::duration_cast<std::chrono::milliseconds>(kWarmUp));
    std::vector<std::uint64_t> c0;
    std::vector<double> t0;
    c0.reserve(devices.size());
    t0.reserve(clocks.size());
    for (BenchDevice* d : devices) c0.push_back(d->Cycles());
    for (const CpuClock& c : clocks) t0.push_back(c().value_or(0));
    const double ui0 = OwnThreadCpuSeconds();
    const auto w0 = Clock::now();
    RunEvents(duration);
    const std::chrono::duration<double> wall = Clock::now() - w0;
    const double ui1 = OwnThreadCpuSeconds();
    Sample s;
    for (size_t i = 0; i < devices.size(); ++i)
        s.rates.push_back(static_cast<double>(devices[i]->Cycles() - c0[i]) / wall.count());
    for (size_t i = 0; i < clocks.size(); ++i) s.thread_cpu.push_back((clocks[i]().value_or(0) - t0[i]) / wall.count());
    s.ui_cpu = (ui1 - ui0) / wall.count();
    return s;
}

class Bench {
public:
    Bench(const WindowKind& kind, std::vector<std::unique_ptr<BenchDevice>>& devices, std::chrono::milliseconds round,
          int rounds)
        : kind_(kind), devices_(devices), round_(round), rounds_(rounds) {}

    // `count` windows on the first `count` devices.
    std::optional<Sample> WindowRound(int count) {
        std::vector<std::unique_ptr<WindowSession>> windows;
        std::vector<BenchDevice*> devices;
        std::vector<CpuClock> clocks;
        for (int i = 0; i < count; ++i) {
            BenchDevice* device = devices_[static_cast<size_t>(i)].get();
            windows.push_back(std::make_unique<WindowSession>(kind_, device->Address()));
            devices.push_back(device);
            WindowSession* w = windows.back().get();
            clocks.push_back([w] { return w->CommCpuSeconds(); });
        }
        if (!WaitUntil([&] {
                return std::all_of(windows.begin(), windows.end(), [](const auto& w) { return w->Polling(); });
            })) {
            std::fprintf(stderr, "%s: a window does not poll\n", kind_.name.c_str());
            return std::nullopt;
        }
        return Measure(devices, clocks, round_);
    }

    // The plain loops, with timers of the window's periods that do nothing
    // on the user-interface thread: what waking up that often costs alone.
    std::optional<Sample> PlainRound(int count) {
        std::vector<std::unique_ptr<QTimer>> timers;
        for (int i = 0; i < count; ++i) {
            for (int period : kind_.timer_periods) {
                timers.push_back(std::make_unique<QTimer>());
                QObject::connect(timers.back().get(), &QTimer::timeout, [] {});
                timers.back()->start(period);
            }
        }
        std::vector<std::unique_ptr<PlainPollLoop>> loops;
        std::vector<BenchDevice*> devices;
        std::vector<CpuClock> clocks;
        for (int i = 0; i < count; ++i) {
            BenchDevice* device = devices_[static_cast<size_t>(i)].get();
            loops.push_back(std::make_unique<PlainPollLoop>(kind_, device->Address()));
            devices.push_back(device);
            PlainPollLoop* p = loops.back().get();
            clocks.push_back([p] { return p->CpuSeconds(); });
        }
        if (!WaitUntil([&] {
                return std::all_of(loops.begin(), loops.end(),
                                   [](const auto& p) { return p->Polling() || p->Failed(); });
            }) ||
            std::any_of(loops.begin(), loops.end(), [](const auto& p) { return p->Failed(); })) {
            std::fprintf(stderr, "%s: the plain loop does not poll\n", kind_.name.c_str());
            return std::nullopt;
        }
        return Measure(devices, clocks, round_);
    }

    void SetChanging(bool changing) {
        for (auto& d : devices_) {
            d->Reset();
            d->SetChanging(changing);
        }
    }

    // One window against the plain loop.
    bool OneWindow(bool changing) {
        SetChanging(changing);
        std::vector<double> window_rates, plain_rates, ratios, ui, bare_ui, ui_ratios, comm, plain_cpu, cpu_ratios;
        for (int r = 0; r < rounds_; ++r) {
            std::optional<Sample> w, p;
            if (r % 2 == 0) {
                w = WindowRound(1);
                p = PlainRound(1);
            } else {
                p = PlainRound(1);
                w = WindowRound(1);
            }
            if (!w || !p || p->rates[0] <= 0 || p->thread_cpu[0] <= 0 || p->ui_cpu <= 0) return false;
            window_rates.push_back(w->rates[0]);
            plain_rates.push_back(p->rates[0]);
            ratios.push_back(w->rates[0] / p->rates[0]);
            ui.push_back(w->ui_cpu);
            bare_ui.push_back(p->ui_cpu);
            ui_ratios.push_back(w->ui_cpu / p->ui_cpu);
            comm.push_back(w->thread_cpu[0]);
            plain_cpu.push_back(p->thread_cpu[0]);
            cpu_ratios.push_back(w->thread_cpu[0] / p->thread_cpu[0]);
        }
        std::printf("%s, one window, values %s\n", kind_.name.c_str(),
                    changing ? "changing every cycle" : "standing still");
        std::printf("  window                 %8.1f cycles/s\n", bench::Median(window_rates));
        std::printf("  plain libmodbus loop   %8.1f cycles/s\n", bench::Median(plain_rates));
        std::printf("  ratio window / plain libmodbus cycles per second: %.3f\n", bench::Median(ratios));
        std::printf("  user-interface thread  %8.2f %% of a core (%.2f ms CPU per s)\n", 100 * bench::Median(ui),
                    1000 * bench::Median(ui));
        std::printf("  bare timers of the same periods on that thread %.2f %% of a core\n",
                    100 * bench::Median(bare_ui));
        std::printf("  ratio user-interface thread window / bare timers CPU: %.3f\n", bench::Median(ui_ratios));
        std::printf("  communication thread   %8.2f %% of a core\n", 100 * bench::Median(comm));
        std::printf("  plain loop thread      %8.2f %% of a core\n", 100 * bench::Median(plain_cpu));
        std::printf("  ratio communication thread / plain loop thread CPU: %.3f\n\n", bench::Median(cpu_ratios));
        return true;
    }

    // Four windows on four devices against one window.
    bool FourWindows(bool changing) {
        SetChanging(changing);
        std::vector<double> one_rates, ui_one, ui_four, ui_ratios, plain_ratios;
        std::vector<std::vector<double>> four_rates(kDevices), ratios(kDevices);
        for (int r = 0; r < rounds_; ++r) {
            std::optional<Sample> one, four;
            if (r % 2 == 0) {
                one = WindowRound(1);
                four = WindowRound(kDevices);
            } else {
                four = WindowRound(kDevices);
                one = WindowRound(1);
            }
            if (!one || !four || one->rates[0] <= 0 || one->ui_cpu <= 0) return false;
            one_rates.push_back(one->rates[0]);
            ui_one.push_back(one->ui_cpu);
            ui_four.push_back(four->ui_cpu);
            ui_ratios.push_back(four->ui_cpu / (kDevices * one->ui_cpu));
            for (size_t i = 0; i < kDevices; ++i) {
                four_rates[i].push_back(four->rates[i]);
                ratios[i].push_back(four->rates[i] / one->rates[0]);
            }
            // The plain loops on the same devices, for the machine's own limit.
            std::optional<Sample> plain_one = PlainRound(1), plain_four = PlainRound(kDevices);
            if (!plain_one || !plain_four || plain_one->rates[0] <= 0) return false;
            plain_ratios.push_back(*std::min_element(plain_four->rates.begin(), plain_four->rates.end()) /
                                   plain_one->rates[0]);
        }
        std::printf("%s, four windows on four devices, values %s\n", kind_.name.c_str(),
                    changing ? "changing every cycle" : "standing still");
        std::printf("  one window             %8.1f cycles/s\n", bench::Median(one_rates));
        std::printf("  four windows           ");
        for (size_t i = 0; i < kDevices; ++i) std::printf("%8.1f", bench::Median(four_rates[i]));
        std::printf(" cycles/s each\n");
        std::printf("  ratio four windows / one window cycles per second, per window:");
        double lowest = 1e9;
        for (size_t i = 0; i < kDevices; ++i) {
            const double m = bench::Median(ratios[i]);
            lowest = std::min(lowest, m);
            std::printf(" %.3f", m);
        }
        std::printf(" (lowest %.3f)\n", lowest);
        std::printf("  (plain loops on the same machine: four / one, lowest loop %.3f)\n", bench::Median(plain_ratios));
        std::printf("  user-interface thread: one window %.2f %%, four windows %.2f %% of a core\n",
                    100 * bench::Median(ui_one), 100 * bench::Median(ui_four));
        std::printf("  ratio user-interface thread CPU four windows / (4 x one window): %.3f\n\n",
                    bench::Median(ui_ratios));
        return true;
    }

private:
    const WindowKind& kind_;
    std::vector<std::unique_ptr<BenchDevice>>& devices_;
    std::chrono::milliseconds round_;
    int rounds_;
};

// The offscreen platform warns on every window it shows; nothing to see.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QStringLiteral("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(0.2, std::strtod(argv[1], nullptr)) : 1.0;
    const int rounds = argc > 2 ? std::max(1, static_cast<int>(std::strtol(argv[2], nullptr, 10))) : 7;
    const auto round = std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    const std::string only = argc > 3 ? argv[3] : "";
    const std::string window_filter = argc > 4 ? argv[4] : "";

    // The devices listen on the windows' real port; a namespace of our own
    // keeps them apart from anything else on this machine.
    std::string error;
    auto ns = platform::NetNamespace::Create(&error);
    std::unique_ptr<platform::NetNamespace::Scope> scope;
    if (ns) scope = std::make_unique<platform::NetNamespace::Scope>(*ns);
    const bool in_namespace = scope && scope->Entered();
    if (!in_namespace) std::printf("no network namespace (%s): on the machine's loopback\n", error.c_str());

    int status = 0;
    for (const WindowKind& kind : WindowKinds()) {
        if (kind.name.find(window_filter) == std::string::npos) continue;
        std::vector<std::unique_ptr<BenchDevice>> devices;
        for (int i = 0; i < kDevices; ++i) {
            auto device = std::make_unique<BenchDevice>(kind);
            const std::string address = "127.0.0." + std::to_string(i + 1);
            if (!device->Start(address, kind.port)) {
                std::fprintf(stderr, "fake device on %s:%d: %s\n", address.c_str(), kind.port,
                             device->ErrorText().c_str());
                return 1;
            }
            devices.push_back(std::move(device));
        }
        std::printf("%s against the fake device on 127.0.0.1-%d:%d%s; %d alternating rounds of %.1f s\n\n",
                    kind.name.c_str(), kDevices, kind.port, in_namespace ? " (own network namespace)" : "", rounds,
                    seconds);
        Bench bench(kind, devices, round, rounds);
        for (bool changing : {false, true}) {
            if (only != "four" && !bench.OneWindow(changing)) status = 1;
        }
        for (bool changing : {false, true}) {
            if (only != "one" && !bench.FourWindows(changing)) status = 1;
        }
        std::fflush(stdout);
    }
    return status;
}
