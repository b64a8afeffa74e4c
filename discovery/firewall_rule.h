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

// Opens the port in the zone; writes one diagnostic line.
void EnableFirewallRule(platform::FirewallZones& firewall, const std::string& zone);

// false when there is no firewall manager to ask (nothing to do); true
// otherwise, whether or not the port could be opened. An open port is left
// alone, so it is never added twice.
bool EnsureFirewallRule(platform::FirewallZones* firewall, const std::string& interface_name);

}  // namespace hostnet
