#pragma once

// One discovery exchange as the main window's command thread runs it:
// build a finder, send the request once, re-check the interfaces, collect
// answers for the given time, drop the finder.

#include <cstdint>
#include <string>

#include "discovery/device_table.h"
#include "discovery/service_finder.h"
#include "discovery/ssdp_constants.h"
#include "platform/stop.h"

namespace ssdp {

struct ExchangeSettings {
    std::string url = kDiscoveryUrl;
    std::string product = kDiscoveryProduct;
    std::string version = kDiscoveryVersion;
    std::string search_target = DiscoverySearchTarget();
    std::string device_type_filter;
    // Address of the chosen adapter (the listener's).
    Ipv4 local_address = 0;
    // 0: the request goes to the group; else to this address alone.
    Ipv4 destination = 0;
    // Copied into the finder when the exchange starts.
    DiscoveryArguments arguments;
    int duration_ms = kSearchDurationMs;
    // A search whose answers the kernel dropped (a burst that overflowed the
    // listener's buffer) is sent again, collecting as long each time, until
    // a round loses nothing or this many rounds were run. The devices heard
    // in any round stay in the table; a device answers again after its own
    // delay, and what a round lost is heard in one whose reading kept up.
    int rounds = 1;
    // See FinderSetup::receive_buffer.
    int receive_buffer = 0;
    // Ends the collection early (see FinderSetup::stop).
    platform::StopToken stop;
};

struct ExchangeResult {
    // 1 ended normally; 0 failed (see errors); -1 a settings command that no
    // device acknowledged in time.
    std::int32_t result = 0;
    // The finder's error texts, or the text of what stopped the exchange.
    std::string errors;
    // Rounds run, and the answers lost in the last of them: datagrams the
    // kernel dropped and those read but not handled before the round ended
    // (-1: the count could not be read): answers that no round heard.
    int rounds = 0;
    long lost = 0;
    // The listener's receive buffer as the kernel reports it, and what it
    // would report for the size asked (see MulticastSocket).
    int receive_buffer = 0;
    int receive_buffer_wanted = 0;
    // The system refused to send the request from the adapter's address
    // (its error number; EPERM: a firewall refuses it): no device heard it,
    // and the exchange failed (result 0).
    int send_error = 0;
    bool Failed() const { return result != 1; }
};

// The settings of an exchange that sends `command` with the connection's
// arguments from the adapter's address, collecting for `duration_ms`.
ExchangeSettings CommandExchange(Ipv4 local_address, const DiscoveryArguments& arguments, const char* command,
                                 int duration_ms, platform::StopToken stop);

// Runs one exchange. Never throws for what the library reports by exception
// (a bad URL, a request text with a control byte, an interface list that
// cannot be read): such an exchange fails with result 0 and the text.
ExchangeResult RunDiscoveryExchange(const ExchangeSettings& settings, DeviceTable& table,
                                    const ServiceFinder::Callback& callback);

}  // namespace ssdp
