#pragma once

// One fake device of the benchmark: the fake Modbus device with the model's
// register map, no request log, a count of the poll cycles it has served and,
// when switched on, values that change every cycle.

#include "bench/window_poll/window_kinds.h"
#include "tests/fakes/modbus/fake_modbus_device.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace window_poll {

class BenchDevice {
public:
    explicit BenchDevice(const WindowKind& kind);
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    bool Start(const std::string& address, int port);
    std::string ErrorText() const { return device_.ErrorText(); }
    const std::string& Address() const { return address_; }

    // Cycles served since the start, on every connection.
    std::uint64_t Cycles() const;
    void SetChanging(bool changing);
    // Back to the model's values (after a run with changing values).
    void Reset();

private:
    struct Shared {
        std::atomic<std::uint64_t> cycles{0};
        std::atomic<bool> changing{false};
        std::uint32_t changes = 0;  // device thread only
    };
    const WindowKind& kind_;
    fakes::FakeModbusDevice device_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::string address_;
};

}  // namespace window_poll
