#include "discovery/firewall_rule.h"

#include <iostream>
#include <optional>

namespace hostnet {

FirewallRuleState FindFirewallRule(platform::FirewallZones& firewall, const std::string& zone) {
    FirewallRuleState state;
    std::optional<bool> open = firewall.QueryPort(zone, kDiscoveryPortText, kDiscoveryProtocol);
    state.found = open.has_value();
    state.enabled = open.value_or(false);
    return state;
}

void EnableFirewallRule(platform::FirewallZones& firewall, const std::string& zone) {
    if (firewall.AddPort(zone, kDiscoveryPortText, kDiscoveryProtocol)) {
        std::cout << "规则已成功启用。" << std::endl;
    } else {
        std::cout << "未能启用规则。" << std::endl;
    }
}

bool EnsureFirewallRule(platform::FirewallZones* firewall, const std::string& interface_name) {
    if (firewall == nullptr || !firewall->Available()) return false;
    std::optional<std::string> zone = firewall->ZoneOfInterface(interface_name);
    if (!zone) {
        std::cout << "未能找到规则。" << std::endl;
        return true;
    }
    const FirewallRuleState state = FindFirewallRule(*firewall, *zone);
    if (!state.found) {
        std::cout << "未能找到规则。" << std::endl;
        return true;
    }
    if (!state.enabled) EnableFirewallRule(*firewall, *zone);
    return true;
}

}  // namespace hostnet
