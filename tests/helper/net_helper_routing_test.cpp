// The helper's judgement of a network against the kernel's rules and tables
// as iproute2 makes them, in a network namespace of the test's own: a rule
// for some traffic only (a user's, a mark's, an interface's, a type of
// service's) counts, a refusing rule counts, a rule for the network counts
// whatever its table holds, a default route included, and a network reached
// only by default routes through rules without a destination (a full-tunnel
// VPN's) is free.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net_helper_protocol.h"
#include "tests/helper/net_helper_fixture.h"

namespace {

using net_helper_test::Ip;
using net_helper_test::NetHelperTest;
namespace nh = platform::net_helper;

using Commands = std::vector<std::vector<std::string>>;

TEST_F(NetHelperTest, EveryRuleAndTableThatCanReachTheNetworkRefusesIt) {
    // The main table's default route leads out by rig0.
    HostCommand({"ip", "route", "add", "default", "via", "192.0.2.2"});
    const std::vector<std::string> to_table_100 = {"ip",  "route",     "add",   "10.9.9.0/24",
                                                   "via", "192.0.2.2", "table", "100"};
    struct Case {
        const char* name;
        Commands make;
        Commands undo;
        int status;
    } cases[] = {
        {"the main table's default route only", {}, {}, nh::kDone},
        {"an unreachable rule",
         {{"ip", "rule", "add", "unreachable", "to", "10.9.9.0/24"}},
         {{"ip", "rule", "del", "unreachable", "to", "10.9.9.0/24"}},
         nh::kNetworkRouted},
        {"a blackhole rule of a mark",
         {{"ip", "rule", "add", "fwmark", "7", "blackhole"}},
         {{"ip", "rule", "del", "fwmark", "7", "blackhole"}},
         nh::kNetworkRouted},
        {"marked traffic to a table with a route",
         {{"ip", "rule", "add", "fwmark", "1", "lookup", "100", "pref", "40000"}, to_table_100},
         {{"ip", "rule", "del", "fwmark", "1", "lookup", "100", "pref", "40000"},
          {"ip", "route", "flush", "table", "100"}},
         nh::kNetworkRouted},
        {"a user's traffic to a table with a route",
         {{"ip", "rule", "add", "uidrange", "1000-1000", "lookup", "100"}, to_table_100},
         {{"ip", "rule", "del", "uidrange", "1000-1000", "lookup", "100"}, {"ip", "route", "flush", "table", "100"}},
         nh::kNetworkRouted},
        {"an interface's traffic to a table with a route",
         {{"ip", "rule", "add", "iif", "idle0", "lookup", "100"}, to_table_100},
         {{"ip", "rule", "del", "iif", "idle0", "lookup", "100"}, {"ip", "route", "flush", "table", "100"}},
         nh::kNetworkRouted},
        {"a type of service's traffic to a table with a route",
         {{"ip", "rule", "add", "tos", "0x10", "lookup", "100"}, to_table_100},
         {{"ip", "rule", "del", "tos", "0x10", "lookup", "100"}, {"ip", "route", "flush", "table", "100"}},
         nh::kNetworkRouted},
        {"a rule to a table with a default route only",
         {{"ip", "rule", "add", "fwmark", "1", "lookup", "100"},
          {"ip", "route", "add", "default", "via", "192.0.2.2", "table", "100"}},
         {{"ip", "rule", "del", "fwmark", "1", "lookup", "100"}, {"ip", "route", "flush", "table", "100"}},
         nh::kDone},
        {"a rule for the network to a table with a default route only",
         {{"ip", "rule", "add", "to", "10.9.9.0/24", "lookup", "100"},
          {"ip", "route", "add", "default", "via", "192.0.2.2", "table", "100"}},
         {{"ip", "rule", "del", "to", "10.9.9.0/24", "lookup", "100"}, {"ip", "route", "flush", "table", "100"}},
         nh::kNetworkRouted},
        {"a rule for a /16 around it, of a mark, to a table with a default route only",
         {{"ip", "rule", "add", "to", "10.9.0.0/16", "fwmark", "3", "lookup", "100"},
          {"ip", "route", "add", "default", "via", "192.0.2.2", "table", "100"}},
         {{"ip", "rule", "del", "to", "10.9.0.0/16", "fwmark", "3", "lookup", "100"},
          {"ip", "route", "flush", "table", "100"}},
         nh::kNetworkRouted},
        {"a rule for the network that leaves its table's default route out",
         {{"ip", "rule", "add", "to", "10.9.9.0/24", "lookup", "100", "suppress_prefixlength", "0"},
          {"ip", "route", "add", "default", "via", "192.0.2.2", "table", "100"}},
         {{"ip", "rule", "del", "to", "10.9.9.0/24", "lookup", "100", "suppress_prefixlength", "0"},
          {"ip", "route", "flush", "table", "100"}},
         nh::kDone},
        {"a rule for another network to a table with a default route only",
         {{"ip", "rule", "add", "to", "10.8.0.0/16", "lookup", "100"},
          {"ip", "route", "add", "default", "via", "192.0.2.2", "table", "100"}},
         {{"ip", "rule", "del", "to", "10.8.0.0/16", "lookup", "100"}, {"ip", "route", "flush", "table", "100"}},
         nh::kDone},
        {"a full-tunnel VPN and a rule for the network to its table",
         {{"ip", "rule", "add", "not", "fwmark", "51820", "table", "51820"},
          {"ip", "rule", "add", "table", "main", "suppress_prefixlength", "0"},
          {"ip", "rule", "add", "to", "10.9.9.0/24", "table", "51820"},
          {"ip", "route", "add", "default", "via", "192.0.2.2", "table", "51820"}},
         {{"ip", "rule", "del", "not", "fwmark", "51820", "table", "51820"},
          {"ip", "rule", "del", "table", "main", "suppress_prefixlength", "0"},
          {"ip", "rule", "del", "to", "10.9.9.0/24", "table", "51820"},
          {"ip", "route", "flush", "table", "51820"}},
         nh::kNetworkRouted},
        {"suppress_prefixlength leaves the main table's /16 out, another rule does not",
         {{"ip", "rule", "add", "table", "main", "suppress_prefixlength", "16", "pref", "100"},
          {"ip", "route", "add", "10.9.0.0/16", "via", "192.0.2.2"}},
         {{"ip", "rule", "del", "table", "main", "suppress_prefixlength", "16", "pref", "100"},
          {"ip", "route", "del", "10.9.0.0/16", "via", "192.0.2.2"}},
         nh::kNetworkRouted},
        // wg-quick's full tunnel: every address but the tunnel's own by the
        // tunnel's default route.
        {"a full-tunnel VPN as wg-quick sets it",
         {{"ip", "rule", "add", "not", "fwmark", "51820", "table", "51820"},
          {"ip", "rule", "add", "table", "main", "suppress_prefixlength", "0"},
          {"ip", "route", "add", "default", "via", "192.0.2.2", "table", "51820"}},
         {{"ip", "rule", "del", "not", "fwmark", "51820", "table", "51820"},
          {"ip", "rule", "del", "table", "main", "suppress_prefixlength", "0"},
          {"ip", "route", "flush", "table", "51820"}},
         nh::kDone},
        {"a full-tunnel VPN with a route to the network in its table",
         {{"ip", "rule", "add", "not", "fwmark", "51820", "table", "51820"},
          {"ip", "rule", "add", "table", "main", "suppress_prefixlength", "0"},
          {"ip", "route", "add", "default", "via", "192.0.2.2", "table", "51820"},
          {"ip", "route", "add", "10.9.9.0/24", "via", "192.0.2.2", "table", "51820"}},
         {{"ip", "rule", "del", "not", "fwmark", "51820", "table", "51820"},
          {"ip", "rule", "del", "table", "main", "suppress_prefixlength", "0"},
          {"ip", "route", "flush", "table", "51820"}},
         nh::kNetworkRouted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& command : c.make) HostCommand(command);
        const platform::NetHelperRun run = Run({"add", "rig0", "10.9.9.5/24"});
        for (const auto& command : c.undo) HostCommand(command);
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_EQ(HostHolds(Ip("10.9.9.5")), c.status == nh::kDone);
        if (c.status == nh::kDone) HostCommand({"ip", "addr", "del", "10.9.9.5/24", "dev", "rig0"});
    }
}

}  // namespace
