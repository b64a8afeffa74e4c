#pragma once

// Why a search heard nothing, where the cause is known: the adapter's link
// and address as the system has them now, a send the system refused, a
// firewall that runs (firewalld on the bus, ufw or nftables as their files
// say), and firewalld's answer to the opening of the discovery port.

#include <string>

#include "discovery/firewall_rule.h"
#include "platform/host_firewalls.h"
#include "platform/language.h"

namespace hostnet {

// The adapter as the system has it now.
struct LinkCondition {
    bool present = false;  // the interface exists
    bool up = false;
    bool carrier = false;
    bool has_ipv4 = false;
};

// Read from the kernel (rtnetlink) in the calling thread's namespace; all
// false when the interface is gone or the list cannot be read.
LinkCondition ReadLinkCondition(const std::string& interface_name);

struct SearchFacts {
    std::string adapter;  // the interface name
    LinkCondition link;
    int send_error = 0;  // the system refused the request's send (its error number)
    bool heard = false;  // a device answered
    FirewallRuleOutcome firewalld = FirewallRuleOutcome::kNoFirewall;
    platform::FirewallFiles files;
};

struct SearchVerdict {
    bool failed = false;  // the search failed: the "Search Failed" box, status 1
    std::string text;     // empty: nothing known to say
};

// A search that heard a device needs no words. Otherwise the first cause
// that holds: a refused send, no link, no address (failed), firewalld that
// refused or did not answer the opening (failed), a firewall known to run
// (said, not failed).
SearchVerdict JudgeSearch(const SearchFacts& facts, Language language);

}  // namespace hostnet
