#include "cli/run/exchange_gate.h"

#include <condition_variable>
#include <mutex>

namespace cli {

namespace {

struct Gate {
    std::mutex mutex;
    std::condition_variable freed;
    bool busy = false;
};

Gate& TheGate() {
    static Gate gate;
    return gate;
}

}  // namespace

ExchangeTurn::ExchangeTurn(platform::StopToken stop) {
    Gate& gate = TheGate();
    std::unique_lock lock(gate.mutex);
    held_ = platform::Wait(gate.freed, lock, stop, [&gate] { return !gate.busy; });
    if (held_) gate.busy = true;
}

ExchangeTurn::~ExchangeTurn() {
    if (!held_) return;
    Gate& gate = TheGate();
    {
        std::lock_guard lock(gate.mutex);
        gate.busy = false;
    }
    gate.freed.notify_all();
}

ssdp::ExchangeResult RunExchangeAlone(const ssdp::ExchangeSettings& settings, ssdp::DeviceTable& table,
                                      const ssdp::ServiceFinder::Callback& callback, platform::StopToken stop) {
    const ExchangeTurn turn(stop);
    if (!turn.Held()) return {};
    return ssdp::RunDiscoveryExchange(settings, table, callback);
}

}  // namespace cli
