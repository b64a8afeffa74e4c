#include "bench/window_poll/fake_bench_device.h"

namespace window_poll {

namespace {

// The model's values with every parameter at its first option (0), so that
// the parameter page fills its table without a question.
fakes::ModbusRegisterMap BenchMap(const WindowKind& kind) {
    fakes::ModbusRegisterMap map = fakes::ModelRegisterMap(kind.model);
    for (int a = kind.parameters_first; a <= kind.parameters_last; ++a)
        map.holding_registers[static_cast<size_t>(a)] = 0;
    return map;
}

}  // namespace

BenchDevice::BenchDevice(const WindowKind& kind) : kind_(kind), device_(BenchMap(kind)) {
    device_.SetLogging(false);
    auto shared = shared_;
    fakes::FakeModbusDevice* device = &device_;
    const WindowKind* k = &kind_;
    device_.SetObserver([shared, device, k](const fakes::ModbusRequest& r) {
        if (k->marks_cycle(r)) shared->cycles.fetch_add(1, std::memory_order_relaxed);
        if (shared->changing.load(std::memory_order_relaxed) && k->change_after(r))
            k->change(*device, r, ++shared->changes);
    });
}

BenchDevice::~BenchDevice() { device_.Stop(); }

bool BenchDevice::Start(const std::string& address, int port) {
    address_ = address;
    return device_.Start(address, port);
}

std::uint64_t BenchDevice::Cycles() const { return shared_->cycles.load(std::memory_order_relaxed); }

void BenchDevice::SetChanging(bool changing) { shared_->changing.store(changing); }

void BenchDevice::Reset() { device_.SetRegisterMap(BenchMap(kind_)); }

}  // namespace window_poll
