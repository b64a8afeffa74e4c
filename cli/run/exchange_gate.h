#pragma once

// Every discovery exchange listens on port 1901. A device may answer the
// host's own address instead of the group, and the kernel hands such an
// answer to one of the sockets bound to the port, not to each: two
// exchanges listening at once would take each other's answers. The run's
// exchanges that wait for an answer therefore listen one at a time, as the
// main window's do.

#include "discovery/discovery_exchange.h"
#include "platform/stop.h"

namespace cli {

// Runs the exchange once no other exchange of this process that went
// through here listens. A stop while it waits for its turn ends the wait:
// nothing is sent and the result is a failure without errors. Throws what
// RunDiscoveryExchange throws.
ssdp::ExchangeResult RunExchangeAlone(const ssdp::ExchangeSettings& settings, ssdp::DeviceTable& table,
                                      const ssdp::ServiceFinder::Callback& callback, platform::StopToken stop);

// The same turn for work of the caller's own around an exchange.
class ExchangeTurn {
public:
    // Waits for the turn; Held() is false when `stop` ended the wait.
    explicit ExchangeTurn(platform::StopToken stop);
    ~ExchangeTurn();
    ExchangeTurn(const ExchangeTurn&) = delete;
    ExchangeTurn& operator=(const ExchangeTurn&) = delete;
    bool Held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace cli
