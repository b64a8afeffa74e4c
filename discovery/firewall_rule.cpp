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

bool EnableFirewallRule(platform::FirewallZones& firewall, const std::string& zone) {
    if (firewall.AddPort(zone, kDiscoveryPortText, kDiscoveryProtocol)) {
        std::cout << "规则已成功启用。" << std::endl;
        return true;
    }
    std::cout << "未能启用规则。" << std::endl;
    return false;
}

namespace {

FirewallRuleOutcome FailureOf(const platform::FirewallZones& firewall) {
    switch (firewall.LastError()) {
        case platform::FirewallCallError::kNotAuthorized:
            return FirewallRuleOutcome::kRefused;
        case platform::FirewallCallError::kNoReply:
            return FirewallRuleOutcome::kNoAnswer;
        default:
            return FirewallRuleOutcome::kFailed;
    }
}

}  // namespace

FirewallRuleOutcome EnsureFirewallRule(platform::FirewallZones* firewall, const std::string& interface_name) {
    if (firewall == nullptr || !firewall->Available()) return FirewallRuleOutcome::kNoFirewall;
    std::optional<std::string> zone = firewall->ZoneOfInterface(interface_name);
    if (!zone) {
        std::cout << "未能找到规则。" << std::endl;
        return FailureOf(*firewall);
    }
    const std::optional<bool> allowed = firewall->QueryService(*zone, kServiceName);
    if (allowed.value_or(false)) return FirewallRuleOutcome::kOpen;
    if (!allowed && (firewall->LastError() == platform::FirewallCallError::kNotAuthorized ||
                     firewall->LastError() == platform::FirewallCallError::kNoReply)) {
        // Asking again would wait for the same password.
        std::cout << "未能找到规则。" << std::endl;
        return FailureOf(*firewall);
    }
    const FirewallRuleState state = FindFirewallRule(*firewall, *zone);
    if (!state.found) {
        std::cout << "未能找到规则。" << std::endl;
        return FailureOf(*firewall);
    }
    if (state.enabled) return FirewallRuleOutcome::kOpen;
    if (EnableFirewallRule(*firewall, *zone)) return FirewallRuleOutcome::kOpen;
    return FailureOf(*firewall);
}

}  // namespace hostnet
