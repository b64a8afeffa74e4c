// Read round trips per second of modbus_base against the fake device, beside
// plain libmodbus calls on the same server in the same run, and their ratio.
// Both clients run the same reads in short alternating rounds (which one goes
// first alternates too), so that the load of the machine hits both alike; the
// rates are the medians of the rounds and the ratio the median of the paired
// rounds' ratios.
//
//   bench_modbus_link [reads per round]

#include "bench/support/bench_timing.h"
#include "device/link/modbus_base.h"
#include "tests/fakes/modbus/fake_modbus_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <modbus/modbus.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Round trips per second of `reads` calls of `read`; -1 when one fails.
double Rate(int reads, const std::function<int()>& read) {
    const auto t0 = Clock::now();
    for (int i = 0; i < reads; ++i)
        if (read() < 0) return -1;
    const std::chrono::duration<double> took = Clock::now() - t0;
    return reads / took.count();
}

}  // namespace

int main(int argc, char** argv) {
    const int reads = argc > 1 ? std::max(50, std::atoi(argv[1])) : 250;
    constexpr int kRounds = 61;

    fakes::FakeModbusDevice device(fakes::ModelRegisterMap(fakes::FakeModel::MotorDriver));
    device.SetLogging(false);
    if (!device.Start()) {
        std::fprintf(stderr, "fake device: %s\n", device.ErrorText().c_str());
        return 1;
    }

    modbus_base link;
    link.SetAddressTexts("00:00:00:00:00:00", "127.0.0.1");
    if (link.Connect(device.Port()) != 1) {
        std::fprintf(stderr, "link: %s\n", link.StatusText().c_str());
        return 1;
    }
    modbus_t* plain = modbus_new_tcp("127.0.0.1", device.Port());
    if (plain == nullptr || modbus_connect(plain) != 0) {
        std::fprintf(stderr, "libmodbus: cannot connect\n");
        return 1;
    }

    struct Workload {
        const char* name;
        int address;
        int count;
    };
    const Workload workloads[] = {{"status block, 12 input registers", 500, 12},
                                  {"telegram block, 106 input registers", 300, 106}};
    std::vector<std::uint16_t> buffer(125);
    int status = 0;
    std::printf("Modbus read round trips per second against the fake device on 127.0.0.1:%d\n", device.Port());
    std::printf("%d alternating rounds of %d reads per client\n\n", kRounds, reads);
    for (const auto& w : workloads) {
        auto via_link = [&] { return link.ReadInputRegisters(w.address, w.count, w.address); };
        auto via_plain = [&] { return modbus_read_input_registers(plain, w.address, w.count, buffer.data()); };
        Rate(reads / 10, via_link);  // warm-up
        Rate(reads / 10, via_plain);
        std::vector<double> link_rates, plain_rates, ratios;
        bool failed = false;
        for (int round = 0; round < kRounds && !failed; ++round) {
            double l = 0, p = 0;
            if (round % 2 == 0) {
                l = Rate(reads, via_link);
                p = Rate(reads, via_plain);
            } else {
                p = Rate(reads, via_plain);
                l = Rate(reads, via_link);
            }
            failed = l <= 0 || p <= 0;
            link_rates.push_back(l);
            plain_rates.push_back(p);
            ratios.push_back(l / p);
        }
        if (failed) {
            std::fprintf(stderr, "%s: a read failed\n", w.name);
            status = 1;
            continue;
        }
        const double l = bench::Median(link_rates), p = bench::Median(plain_rates);
        std::printf("%s\n", w.name);
        std::printf("  modbus_base      %10.0f /s\n", l);
        std::printf("  plain libmodbus  %10.0f /s\n", p);
        std::printf("  ratio modbus_base / libmodbus: %.3f\n\n", bench::Median(ratios));
    }

    modbus_close(plain);
    modbus_free(plain);
    link.Disconnect();
    device.Stop();
    return status;
}
