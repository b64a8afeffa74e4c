#include "discovery/search_diagnosis.h"

#include <cerrno>
#include <vector>

#include "discovery/search_texts.h"
#include "discovery/ssdp_socket.h"
#include "platform/ipv4_interfaces.h"

namespace hostnet {

LinkCondition ReadLinkCondition(const std::string& interface_name) {
    LinkCondition c;
    std::vector<platform::Ipv4Link> links;
    if (interface_name.empty() || platform::ListIpv4Links(links) != 0) return c;
    for (const platform::Ipv4Link& link : links) {
        if (link.name != interface_name) continue;
        c.present = true;
        c.up = link.up;
        c.carrier = link.carrier;
        c.has_ipv4 = !link.addresses.empty();
        break;
    }
    return c;
}

SearchVerdict JudgeSearch(const SearchFacts& f, Language l) {
    SearchVerdict v;
    if (f.send_error != 0) {
        v.failed = true;
        const std::string cause = ssdp::SocketErrorText(f.send_error);
        v.text = f.send_error == EPERM || f.send_error == EACCES ? search_texts::SendRefusedText(f.adapter, cause, l)
                                                                 : search_texts::SendFailedText(f.adapter, cause, l);
        return v;
    }
    if (f.heard) return v;
    if (f.link.present && (!f.link.up || !f.link.carrier)) {
        v.failed = true;
        v.text = search_texts::NoLinkText(f.adapter, l);
        return v;
    }
    if (f.link.present && !f.link.has_ipv4) {
        v.failed = true;
        v.text = search_texts::NoAddressText(f.adapter, l);
        return v;
    }
    if (f.firewalld == FirewallRuleOutcome::kRefused || f.firewalld == FirewallRuleOutcome::kNoAnswer) {
        v.failed = true;
        v.text = search_texts::FirewalldRefusedText(
            f.firewalld == FirewallRuleOutcome::kRefused ? "NotAuthorized" : search_texts::FirewalldNoAnswerWord(l), l);
        return v;
    }
    std::string names;
    std::string allowances;
    auto add = [&](const char* name, const std::string& allowance) {
        names += names.empty() ? name : std::string(", ") + name;
        allowances += allowances.empty() ? allowance : "; " + allowance;
    };
    if (f.firewalld != FirewallRuleOutcome::kNoFirewall) add("firewalld", search_texts::kFirewalldAllowance);
    if (f.files.ufw) add("ufw", search_texts::kUfwAllowance);
    if (f.files.nftables) add("nftables", search_texts::NftablesAllowance(l));
    if (!names.empty()) v.text = search_texts::FirewallRunningText(names, allowances, l);
    return v;
}

}  // namespace hostnet
