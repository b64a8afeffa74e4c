#pragma once

// The run's discovery exchanges that wait for an answer, on one adapter: the
// confirmation of a device at its address, the acknowledgement of new
// network settings, the version a device announces after its reboot. A
// device may answer the host's own address instead of the group, and the
// kernel hands such an answer to one of the sockets bound to port 1901, not
// to each. So all of them share one listener: each exchange sends its own
// request and is handed the answers of the device it names, by its MAC (and,
// for a request to one address, whatever answers there). Exchanges run side
// by side; none waits for another.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "discovery/discovery_exchange.h"
#include "platform/arp_packet.h"

namespace cli {

class AdapterExchanges {
public:
    // The listener on the adapter with this address opens with the first
    // exchange; the destructor closes it.
    explicit AdapterExchanges(platform::Ipv4 local_address);
    ~AdapterExchanges();
    AdapterExchanges(const AdapterExchanges&) = delete;
    AdapterExchanges& operator=(const AdapterExchanges&) = delete;

    platform::Ipv4 LocalAddress() const { return local_address_; }

    // Takes one answer handed to an exchange; true ends the exchange.
    using Heard = std::function<bool(const ssdp::Message&)>;

    // One exchange: the request of `settings` (to the group, or to one
    // address), then the answers ("OK") of the device whose MAC
    // USER_ARGUMENT1 holds and, for a request to one address, of whatever
    // answers there, each handed to `heard`, for `duration_ms` or until
    // `settings.stop`. The result is RunDiscoveryExchange's (-1: a settings
    // command that nothing ended). Never throws. A listener whose thread
    // failed ends this exchange, and every later one, with its error.
    ssdp::ExchangeResult Ask(const ssdp::ExchangeSettings& settings, const Heard& heard);

    // The listener's next wait fails as a failing poll() would, with EIO:
    // for the tests of what a failure does.
    void BreakListener() { broken_.store(true); }

private:
    struct Waiter {
        std::string device;  // the device key (device_key.h) of the MAC it names; empty: none
        platform::Ipv4 at = 0;
        std::deque<ssdp::Message> heard;
        std::condition_variable changed;
    };

    // Opens the listener and starts the thread that hands on its answers;
    // an empty text when it listens.
    std::string Open();
    void Receive();
    // The listener failed: every exchange ends with `reason`, and none
    // starts any more.
    void Fail(const std::string& reason);
    void HandOn(const ssdp::Message& message);

    const platform::Ipv4 local_address_;
    std::mutex mutex_;
    bool opened_ = false;
    // Why the listener does not listen (it could not be opened, or its
    // thread failed); empty while it does.
    std::string open_failure_;
    std::atomic<bool> broken_{false};
    bool closing_ = false;
    ssdp::MulticastSocket listener_;
    std::list<Waiter> waiters_;
    std::thread receiver_;
};

// The exchange on `shared` when it listens on the exchange's adapter, else
// on a listener of its own for this one exchange.
ssdp::ExchangeResult AskShared(AdapterExchanges* shared, const ssdp::ExchangeSettings& settings,
                               const AdapterExchanges::Heard& heard);

// The same exchange as RunDiscoveryExchange runs it for the answers handed
// to it: each reaches `callback` and then the table, and one that ends the
// collection for the table ends the exchange.
ssdp::ExchangeResult RunSharedExchange(AdapterExchanges* shared, const ssdp::ExchangeSettings& settings,
                                       ssdp::DeviceTable& table, const ssdp::ServiceFinder::Callback& callback);

}  // namespace cli
