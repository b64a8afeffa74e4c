#pragma once

// A device that hands control back in one step, as a PLC handing over
// would: inside one poll cycle that read the control-source word (input
// register 505) not 0, right after a chosen request, the device switches
// its outputs and clears the word before it serves the next request. Every
// write that reaches the device after that is kept for the test.

#include "tests/fakes/modbus/fake_modbus_device.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace frame_test {

class HandBack {
public:
    // The request after which control comes back.
    struct After {
        int function;
        int address;
    };

    // `change` runs on the device's thread and sets the device's new outputs.
    HandBack(fakes::FakeModbusDevice& device, After after, std::function<void(fakes::FakeModbusDevice&)> change)
        : device_(device) {
        auto seen = seen_;
        fakes::FakeModbusDevice* d = &device;
        device.SetObserver([seen, d, after, change = std::move(change)](const fakes::ModbusRequest& r) {
            std::lock_guard lock(seen->m);
            if (r.function == 4 && r.address <= kWord && kWord < r.address + r.count)
                seen->word = d->InputRegister(kWord);
            if (!seen->done && seen->word != 0 && r.function == after.function && r.address == after.address) {
                change(*d);
                d->SetInputRegister(kWord, 0);
                seen->done = true;
                return;
            }
            const bool write = r.function == 5 || r.function == 6 || r.function == 15 || r.function == 16;
            if (seen->done && write) seen->writes.push_back(r);
        });
    }
    ~HandBack() { device_.SetObserver({}); }
    HandBack(const HandBack&) = delete;
    HandBack& operator=(const HandBack&) = delete;

    bool Done() const {
        std::lock_guard lock(seen_->m);
        return seen_->done;
    }
    // Writes of `function` that reached the device after the hand-back.
    std::vector<fakes::ModbusRequest> WritesAfter(int function) const {
        std::lock_guard lock(seen_->m);
        std::vector<fakes::ModbusRequest> out;
        for (const auto& r : seen_->writes)
            if (r.function == function) out.push_back(r);
        return out;
    }
    std::size_t WriteCountAfter() const {
        std::lock_guard lock(seen_->m);
        return seen_->writes.size();
    }

private:
    static constexpr int kWord = 505;
    struct Seen {
        std::mutex m;
        int word = 0;
        bool done = false;
        std::vector<fakes::ModbusRequest> writes;
    };
    fakes::FakeModbusDevice& device_;
    std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
};

}  // namespace frame_test
