#pragma once

// The firewall rule that lets discovery answers in: UDP port 1901 open in
// the runtime configuration of the chosen interface's zone.

#include <string>

#include "platform/firewall_zones.h"

namespace hostnet {

inline constexpr const char* kDiscoveryPortText = "1901";
inline constexpr const char* kDiscoveryProtocol = "udp";

struct FirewallRuleState {
    bool found = false;    // the zone could be asked about the port
    bool enabled = false;  // and the port is open there
};

FirewallRuleState FindFirewallRule(platform::FirewallZones& firewall, const std::string& zone);

// Opens the port in the zone; writes one diagnostic line. False on failure.
bool EnableFirewallRule(platform::FirewallZones& firewall, const std::string& zone);

// What came of making sure of the rule.
enum class FirewallRuleOutcome {
    kNoFirewall,  // no firewall manager to ask: nothing to do
    kOpen,        // rigset's service or the port is open in the zone (now)
    kRefused,     // the manager refused the caller (NotAuthorized)
    kNoAnswer,    // no answer in time (no password typed)
    kFailed,      // any other failure
};

// A zone that allows rigset's service (the package's definition, which an
// administrator enables once) or has the port open is left alone, so the
// port is never added twice; otherwise the port is opened.
FirewallRuleOutcome EnsureFirewallRule(platform::FirewallZones* firewall, const std::string& interface_name);

// The name of rigset's service definition.
inline constexpr const char* kServiceName = "rigset";

}  // namespace hostnet
