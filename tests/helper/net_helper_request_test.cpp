// The helper's request reading and its checks of caller and adapter, called
// directly: what the programs send is read back whole, and the judgements
// that need a system state other than the test's (a caller outside the
// group, an adapter that holds the sender address) are shown on made-up
// values.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <linux/fib_rules.h>
#include <linux/rtnetlink.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include "discovery/net_helper_texts.h"
#include "helper/net_helper_config.h"
#include "helper/net_helper_request.h"
#include "helper/root_file_trust.h"
#include "platform/helper_process.h"
#include "rigset_test_paths.h"
#include "tests/helper/net_helper_sandbox.h"
#include "tests/support/temp_dir.h"

namespace {

namespace nh = platform::net_helper;
using platform::Ipv4;

Ipv4 RequestIp(const char* text) { return *platform::ParseIpv4(text); }

std::variant<nethelper::Request, nethelper::Refusal> Parse(const std::vector<std::string>& texts) {
    std::vector<std::string_view> views(texts.begin(), texts.end());
    return nethelper::ParseRequest(views);
}

TEST(NetHelperRequest, ReadsBothRequestsAsTheClientWritesThem) {
    const auto add = Parse({"add", "7", "198.51.100.1/24"});
    ASSERT_TRUE(std::holds_alternative<nethelper::Request>(add));
    const auto& a = std::get<nethelper::Request>(add);
    EXPECT_EQ(a.command, nethelper::Command::kAddAddress);
    EXPECT_EQ(a.adapter_index, 7);
    EXPECT_EQ(a.address, RequestIp("198.51.100.1"));

    const auto probe = Parse({"probe", "eth0", "0.0.0.0", "192.0.2.10", "10000", "all"});
    ASSERT_TRUE(std::holds_alternative<nethelper::Request>(probe));
    const auto& p = std::get<nethelper::Request>(probe);
    EXPECT_EQ(p.command, nethelper::Command::kArpProbe);
    EXPECT_FALSE(p.adapter_index);
    EXPECT_EQ(p.adapter_name, "eth0");
    EXPECT_EQ(p.source, 0u);
    EXPECT_EQ(p.address, RequestIp("192.0.2.10"));
    EXPECT_EQ(p.timeout, std::chrono::milliseconds(10000));
    EXPECT_TRUE(p.all_answers);
    const auto first = Parse({"probe", "3", "192.0.2.1", "192.0.2.10", "1", "first"});
    ASSERT_TRUE(std::holds_alternative<nethelper::Request>(first));
    EXPECT_FALSE(std::get<nethelper::Request>(first).all_answers);
}

// The group is the one that owns the helper's file, whatever its name.
TEST(NetHelperRequest, CallerMustBeRootOrInTheGroupOfTheHelpersFile) {
    struct Case {
        const char* name;
        platform::NetHelperUser user;
        std::optional<std::uint32_t> group;
        bool allowed;
    } cases[] = {
        {"root", {0, 0, {}, true}, 990, true},
        {"root, the helper's group unknown", {0, 0, {}, true}, std::nullopt, true},
        {"member by supplementary group", {1000, 1000, {24, 990}, true}, 990, true},
        {"member by real group", {1000, 990, {}, true}, 990, true},
        {"outside the group", {1000, 1000, {24, 100}, true}, 990, false},
        {"the helper's group unknown", {1000, 1000, {990}, true}, std::nullopt, false},
        {"nobody", {65534, 65534, {}, true}, 990, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = nethelper::CheckCaller(c.user, c.group);
        EXPECT_EQ(!refused, c.allowed);
        if (refused) {
            EXPECT_EQ(refused->status, nh::kNotPermitted);
            EXPECT_STREQ(refused->message, "refused: caller is neither root nor in the group of the helper");
        }
    }
}

TEST(NetHelperRequest, ProbeSenderMustBeNoneOrHeldByTheAdapter) {
    platform::Ipv4Link eth;
    eth.index = 4;
    eth.name = "eth0";
    eth.up = true;
    eth.addresses = {{RequestIp("192.0.2.1"), 0, 24, 0}, {RequestIp("198.51.100.3"), 0, 24, 0}};
    platform::Ipv4Link other = eth;
    other.index = 5;
    other.name = "eth1";
    other.addresses = {{RequestIp("203.0.113.1"), 0, 24, 0}};
    const std::vector<platform::Ipv4Link> links{eth, other};
    struct Case {
        const char* source;
        int status;  // kDone: accepted
    } cases[] = {
        {"0.0.0.0", nh::kDone},        {"192.0.2.1", nh::kDone},
        {"198.51.100.3", nh::kDone},   {"203.0.113.1", nh::kBadSource},  // another adapter's
        {"192.0.2.2", nh::kBadSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto parsed = Parse({"probe", "4", c.source, "192.0.2.10", "300", "all"});
        ASSERT_TRUE(std::holds_alternative<nethelper::Request>(parsed));
        const auto checked = nethelper::CheckAdapter(std::get<nethelper::Request>(parsed), links);
        if (c.status == nh::kDone) {
            ASSERT_TRUE(std::holds_alternative<platform::Ipv4Link>(checked));
            EXPECT_EQ(std::get<platform::Ipv4Link>(checked).name, "eth0");
        } else {
            ASSERT_TRUE(std::holds_alternative<nethelper::Refusal>(checked));
            EXPECT_EQ(std::get<nethelper::Refusal>(checked).status, c.status);
        }
    }
}

// The free-address checks on a made-up machine: an Ethernet adapter on
// 192.168.2.0/24, a down one holding 10.1.1.1/16; the kernel sends every
// address of the /24 asked about by the main table's default route.
TEST(NetHelperRequest, AnAddressToAddIsHeldByNoInterfaceAndOnNoNetworkOfOne) {
    platform::Ipv4Link eth;
    eth.index = 2;
    eth.up = true;
    eth.addresses = {{RequestIp("192.168.2.1"), 0, 24, 0}};
    platform::Ipv4Link down;
    down.index = 3;
    down.addresses = {{RequestIp("10.1.1.1"), 0, 16, 0}};
    const std::vector<platform::Ipv4Link> links{eth, down};
    // The main table's rule and its default route.
    platform::Ipv4Routing by_default;
    by_default.rules = {platform::PolicyRule{FR_ACT_TO_TBL, RT_TABLE_MAIN}};
    by_default.routes = {platform::TableRoute{RT_TABLE_MAIN, 0, 0, RTN_UNICAST, RTPROT_BOOT, 2}};
    struct Case {
        const char* address;
        int status;  // kDone: free
    } cases[] = {
        {"192.168.2.1", nh::kAddressHeld},  {"10.1.1.1", nh::kAddressHeld}, {"192.168.2.7", nh::kNetworkOnLink},
        {"10.1.200.7", nh::kNetworkOnLink}, {"192.168.3.1", nh::kDone},     {"10.2.0.1", nh::kDone},
        {"172.21.0.1", nh::kDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto refused = nethelper::CheckAddressFree(RequestIp(c.address), links, by_default);
        EXPECT_EQ(refused ? refused->status : nh::kDone, c.status);
        if (refused) {
            EXPECT_STREQ(refused->message, nh::RefusalMessage(static_cast<nh::Status>(c.status)));
        }
    }
}

// The /24 is reached when some traffic to it, whatever its user, mark,
// incoming interface or type of service, can meet a refusing rule or a
// route other than a default route in a table a rule sends it to; a default
// route of a table reached by rules without a destination leaves it free,
// a default route of one a rule for the network reaches does not. The
// machine: the kernel's three rules
// (local, main, default), a default route in main, and what each case adds.
TEST(NetHelperRequest, TheNetworkIsFreeOnlyWhereNoRuleOrTableReachesItButByADefaultRoute) {
    using platform::PolicyRule;
    using platform::TableRoute;
    const Ipv4 network = RequestIp("10.9.9.0");
    const PolicyRule kernel_rules[] = {
        {FR_ACT_TO_TBL, RT_TABLE_LOCAL}, {FR_ACT_TO_TBL, RT_TABLE_MAIN}, {FR_ACT_TO_TBL, RT_TABLE_DEFAULT}};
    const TableRoute main_default{RT_TABLE_MAIN, 0, 0, RTN_UNICAST, RTPROT_BOOT, 2};
    const TableRoute local_own{RT_TABLE_LOCAL, RequestIp("192.0.2.1"), 32, RTN_LOCAL, RTPROT_KERNEL, 2};
    // A selector the rule has besides its destination (user, mark,
    // interface, type of service) is not kept: it matches some traffic.
    const auto to_table = [](unsigned table) { return PolicyRule{FR_ACT_TO_TBL, table}; };
    const auto to_table_for = [](unsigned table, const char* destination, int length) {
        return PolicyRule{FR_ACT_TO_TBL, table, RequestIp(destination), length};
    };
    const auto refusing = [](unsigned action, const char* destination, int length) {
        return PolicyRule{action, 0, RequestIp(destination), length};
    };
    const auto route = [](unsigned table, const char* destination, int length, unsigned type = RTN_UNICAST) {
        return TableRoute{table, RequestIp(destination), length, type, RTPROT_BOOT, 3};
    };
    PolicyRule wg_not_marked = to_table(51820);  // not fwmark 51820 table 51820
    wg_not_marked.inverted = true;
    PolicyRule wg_main = to_table(RT_TABLE_MAIN);  // table main suppress_prefixlength 0
    wg_main.suppress_prefix_length = 0;
    PolicyRule suppress_16 = to_table(100);
    suppress_16.suppress_prefix_length = 16;
    PolicyRule vrf;
    vrf.l3mdev = true;
    struct Case {
        const char* name;
        std::vector<PolicyRule> rules;
        std::vector<TableRoute> routes;
        bool free;
    } cases[] = {
        {"the main default route only", {}, {}, true},
        {"no route at all", {}, {}, true},
        {"a route to a /16 in main", {}, {route(RT_TABLE_MAIN, "10.9.0.0", 16)}, false},
        {"a host route in main", {}, {route(RT_TABLE_MAIN, "10.9.9.77", 32)}, false},
        {"a route to another network", {}, {route(RT_TABLE_MAIN, "10.9.10.0", 24)}, true},
        {"an unreachable route in main", {}, {route(RT_TABLE_MAIN, "10.9.9.0", 24, RTN_UNREACHABLE)}, false},
        {"a blackhole route in local", {}, {route(RT_TABLE_LOCAL, "10.9.9.0", 24, RTN_BLACKHOLE)}, false},
        {"a throw route", {}, {route(RT_TABLE_MAIN, "10.9.9.0", 24, RTN_THROW)}, true},
        {"a route in a table no rule names", {}, {route(100, "10.9.9.0", 24)}, true},
        {"unreachable rule", {refusing(FR_ACT_UNREACHABLE, "10.9.9.0", 24)}, {}, false},
        {"prohibit rule", {refusing(FR_ACT_PROHIBIT, "10.9.0.0", 16)}, {}, false},
        {"blackhole rule for one address", {refusing(FR_ACT_BLACKHOLE, "10.9.9.5", 32)}, {}, false},
        {"blackhole rule of all traffic (a user's, a mark's)", {refusing(FR_ACT_BLACKHOLE, "0.0.0.0", 0)}, {}, false},
        {"unreachable rule for another network", {refusing(FR_ACT_UNREACHABLE, "10.9.10.0", 24)}, {}, true},
        {"a rule (uidrange, fwmark, iif, tos) to a table with a route",
         {to_table(100)},
         {route(100, "10.9.9.0", 24)},
         false},
        {"a rule to a table with a default route only", {to_table(100)}, {route(100, "0.0.0.0", 0)}, true},
        {"a rule for the network to a table with a route",
         {to_table_for(100, "10.9.9.0", 24)},
         {route(100, "10.9.9.0", 24)},
         false},
        {"a rule for another network to a table with a route",
         {to_table_for(100, "10.8.0.0", 16)},
         {route(100, "10.9.9.0", 24)},
         true},
        // A rule that selects the network by its destination reaches it
        // through whatever its table holds, a default route included.
        {"a rule for the network to a table with a default route only",
         {to_table_for(100, "10.9.9.0", 24)},
         {route(100, "0.0.0.0", 0)},
         false},
        {"a rule for a /8 around it to a table with a default route only",
         {to_table_for(100, "10.0.0.0", 8)},
         {route(100, "0.0.0.0", 0)},
         false},
        {"a rule for one of its addresses to a table with a default route only",
         {to_table_for(100, "10.9.9.77", 32)},
         {route(100, "0.0.0.0", 0)},
         false},
        {"a rule for the network to a table with an unreachable default",
         {to_table_for(100, "10.9.9.0", 24)},
         {route(100, "0.0.0.0", 0, RTN_UNREACHABLE)},
         false},
        {"a rule for another network to a table with a default route only",
         {to_table_for(100, "10.8.0.0", 16)},
         {route(100, "0.0.0.0", 0)},
         true},
        {"a rule for the network to a table without a route",
         {to_table_for(100, "10.9.9.0", 24)},
         {route(101, "0.0.0.0", 0)},
         true},
        {"a rule for the network that leaves default routes out",
         {[&] {
             PolicyRule r = to_table_for(100, "10.9.9.0", 24);
             r.suppress_prefix_length = 0;
             return r;
         }()},
         {route(100, "0.0.0.0", 0)},
         true},
        {"a not rule for another network to a table with a default route only",
         {[&] {
             PolicyRule r = to_table_for(100, "10.8.0.0", 16);
             r.inverted = true;
             return r;
         }()},
         {route(100, "0.0.0.0", 0)},
         true},
        {"a VRF rule for the network reaches every table's default route",
         {[&] {
             PolicyRule r = to_table_for(0, "10.9.9.0", 24);
             r.l3mdev = true;
             return r;
         }()},
         {route(1001, "0.0.0.0", 0)},
         false},
        {"a not rule for another network",
         {[&] {
             PolicyRule r = to_table_for(100, "10.8.0.0", 16);
             r.inverted = true;
             return r;
         }()},
         {route(100, "10.9.9.0", 24)},
         false},
        {"suppress_prefixlength 16 leaves a /16 out", {suppress_16}, {route(100, "10.9.0.0", 16)}, true},
        {"suppress_prefixlength 16 keeps a /24", {suppress_16}, {route(100, "10.9.9.0", 24)}, false},
        {"a VRF rule reaches every table", {vrf}, {route(1001, "10.9.9.0", 24)}, false},
        {"a goto rule", {PolicyRule{FR_ACT_GOTO, 0}}, {route(100, "10.9.9.0", 24)}, true},
        {"wg-quick's full tunnel",
         {wg_main, wg_not_marked},
         {TableRoute{51820, 0, 0, RTN_UNICAST, RTPROT_BOOT, 9}},
         true},
        {"wg-quick's full tunnel and a route to the network in its table",
         {wg_main, wg_not_marked},
         {TableRoute{51820, 0, 0, RTN_UNICAST, RTPROT_BOOT, 9}, route(51820, "10.9.9.0", 24)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Ipv4Routing routing;
        routing.rules.assign(std::begin(kernel_rules), std::end(kernel_rules));
        routing.rules.insert(routing.rules.begin(), c.rules.begin(), c.rules.end());
        routing.routes = {main_default, local_own};
        if (std::string(c.name) == "no route at all") routing.routes = {};
        routing.routes.insert(routing.routes.end(), c.routes.begin(), c.routes.end());
        const auto refused = nethelper::CheckAddressFree(network | RequestIp("0.0.0.5"), {}, routing);
        EXPECT_EQ(!refused, c.free);
        if (refused) {
            EXPECT_EQ(refused->status, nh::kNetworkRouted);
            EXPECT_STREQ(refused->message, nh::RefusalMessage(nh::kNetworkRouted));
        }
    }
}

// Once the helper added an address, the address, its /24 on the adapter
// and the routes the kernel made for it are its own, not counted; anything
// else that reaches the network is.
TEST(NetHelperRequest, AnAddedAddressIsJudgedWithoutItsOwnRoutes) {
    using platform::TableRoute;
    platform::Ipv4Link eth;
    eth.index = 2;
    eth.addresses = {{RequestIp("192.0.2.1"), 0, 24, 0}, {RequestIp("10.9.9.5"), 0, 24, 0}};
    platform::Ipv4Routing routing;
    routing.rules = {platform::PolicyRule{FR_ACT_TO_TBL, RT_TABLE_LOCAL},
                     platform::PolicyRule{FR_ACT_TO_TBL, RT_TABLE_MAIN}};
    routing.routes = {
        TableRoute{RT_TABLE_MAIN, RequestIp("10.9.9.0"), 24, RTN_UNICAST, RTPROT_KERNEL, 2},
        TableRoute{RT_TABLE_LOCAL, RequestIp("10.9.9.5"), 32, RTN_LOCAL, RTPROT_KERNEL, 2},
        TableRoute{RT_TABLE_LOCAL, RequestIp("10.9.9.255"), 32, RTN_BROADCAST, RTPROT_KERNEL, 2},
    };
    const nethelper::OwnAddress own{2, RequestIp("10.9.9.5")};
    EXPECT_FALSE(nethelper::CheckAddressFree(own.address, {eth}, routing, &own));
    // Without the note of its own, it is held.
    EXPECT_TRUE(nethelper::CheckAddressFree(own.address, {eth}, routing));
    // The /24 routed by another adapter meanwhile; on another adapter.
    platform::Ipv4Routing routed = routing;
    routed.routes.push_back(TableRoute{RT_TABLE_MAIN, RequestIp("10.9.9.0"), 24, RTN_UNICAST, RTPROT_BOOT, 3});
    const auto by_route = nethelper::CheckAddressFree(own.address, {eth}, routed, &own);
    ASSERT_TRUE(by_route);
    EXPECT_EQ(by_route->status, nh::kNetworkRouted);
    platform::Ipv4Link other;
    other.index = 3;
    other.addresses = {{RequestIp("10.9.9.9"), 0, 24, 0}};
    const auto on_link = nethelper::CheckAddressFree(own.address, {eth, other}, routing, &own);
    ASSERT_TRUE(on_link);
    EXPECT_EQ(on_link->status, nh::kNetworkOnLink);
}

TEST(NetHelperRequest, PublicNetworksOnlyWhereTheAdministratorAllowsThem) {
    std::size_t bad = 0;
    const std::vector<nethelper::Network> allowed = nethelper::ParseNetworks(
        "# public lab networks\n203.0.113.0/24\n  198.18.0.0/15   # bench\r\n\n"
        "1.2.3.4/24\n100.64.0.0/33\n100.64.0.0\n100.64.0.0/010\nlab\n203.0.113.128/25\n",
        &bad);
    EXPECT_EQ(bad, 5u);
    ASSERT_EQ(allowed.size(), 3u);
    EXPECT_EQ(allowed[0].address, RequestIp("203.0.113.0"));
    EXPECT_EQ(allowed[1].prefix_length, 15);
    struct Case {
        const char* address;
        bool allowed;
    } cases[] = {
        {"10.0.0.1", true},     {"172.16.0.1", true},   {"172.31.255.1", true}, {"192.168.0.1", true},
        {"172.32.0.1", false},  {"192.169.0.1", false}, {"1.1.1.1", false},     {"203.0.113.9", true},
        {"198.19.200.1", true}, {"198.20.0.1", false},  {"1.2.3.9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto refused = nethelper::CheckPrivateOrAllowed(RequestIp(c.address), allowed);
        EXPECT_EQ(!refused, c.allowed);
        if (refused) {
            EXPECT_EQ(refused->status, nh::kPublicNetwork);
        }
    }
}

// Reads the administrator's file at `path`, as the helper sees it, in a
// child process inside `sandbox`, whose /var/lib is a folder only root may
// write, wherever the test's files lie: the number of networks read, "|",
// the note.
std::string ReadInSandbox(const net_helper_test::HelperSandbox& sandbox, const std::string& path) {
    return sandbox.InChild([&path] {
        const nethelper::AdministratorNetworks read = nethelper::ReadAdministratorNetworks(path.c_str());
        return std::to_string(read.networks.size()) + "|" + read.note;
    });
}

// An access ACL as setfacl writes it: the owner rw, the named entries, the
// owning group (r unless `group` says), the mask, others r.
struct AclEntry {
    std::uint16_t tag;  // 2 a named user, 8 a named group
    std::uint32_t id;
    std::uint16_t permissions;  // 4 read, 2 write
};
std::string AclAttribute(const std::vector<AclEntry>& named, std::uint16_t mask, std::uint16_t group = 4) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto entry = [&put](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    };
    put(2, 4);
    entry(0x01, 6, 0xFFFFFFFF);
    for (const AclEntry& e : named) {
        if (e.tag == 0x02) entry(e.tag, e.permissions, e.id);
    }
    entry(0x04, group, 0xFFFFFFFF);
    for (const AclEntry& e : named) {
        if (e.tag == 0x08) entry(e.tag, e.permissions, e.id);
    }
    entry(0x10, mask, 0xFFFFFFFF);
    entry(0x20, 4, 0xFFFFFFFF);
    return bytes;
}
bool SetAcl(const std::filesystem::path& path, const std::string& attribute) {
    if (attribute.empty()) return removexattr(path.c_str(), "system.posix_acl_access") == 0 || errno == ENODATA;
    return setxattr(path.c_str(), "system.posix_acl_access", attribute.data(), attribute.size(), 0) == 0;
}

// The file counts only when root owns it and no one else may write it, by
// its mode or an ACL, nor write or replace a folder above it.
TEST(NetHelperRequest, TheAdministratorsFileIsReadOnlyWhenOnlyRootMayWriteIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file its owner";
    const net_helper_test::HelperSandbox sandbox(0, false);
    ASSERT_TRUE(sandbox.Ok());
    const std::filesystem::path dir = sandbox.ConfigFolder();
    const std::filesystem::path file = dir / "net-helper.conf";
    const std::string seen = "/var/lib/rigset/net-helper.conf";  // as the helper sees it
    test_support::WriteFile(file, "203.0.113.0/24\nnot a network\n");
    constexpr std::uint16_t kRead = 4;
    constexpr std::uint16_t kReadWrite = 6;
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::string acl;
        uid_t folder_owner;
        mode_t folder_mode;
        const char* why;  // nullptr: read
    } cases[] = {
        {"root's, 0644", 0, 0, 0644, "", 0, 0755, nullptr},
        {"root's, 0640 for its group", 0, 1000, 0640, "", 0, 0755, nullptr},
        {"root's, group root may write", 0, 0, 0664, "", 0, 0755, "writable by others than root"},
        {"another user's", 1000, 0, 0644, "", 0, 0755, "not owned by root"},
        {"others may write", 0, 0, 0646, "", 0, 0755, "writable by others than root"},
        {"another group may write", 0, 1000, 0664, "", 0, 0755, "writable by others than root"},
        {"an ACL lets a user write", 0, 0, 0644, AclAttribute({{0x02, 1000, kReadWrite}}, kReadWrite), 0, 0755,
         "an ACL lets others than root write"},
        {"an ACL lets a group write", 0, 0, 0644, AclAttribute({{0x08, 1000, kReadWrite}}, kReadWrite), 0, 0755,
         "an ACL lets others than root write"},
        {"an ACL lets root's group write", 0, 0, 0644, AclAttribute({{0x08, 0, kReadWrite}}, kReadWrite), 0, 0755,
         "an ACL lets others than root write"},
        {"an ACL lets the owning group write", 0, 1000, 0644, AclAttribute({}, kReadWrite, kReadWrite), 0, 0755,
         "an ACL lets others than root write"},
        {"an ACL lets root's own group write", 0, 0, 0644, AclAttribute({}, kReadWrite, kReadWrite), 0, 0755,
         "an ACL lets others than root write"},
        {"an ACL's mask shown as group write, the group reads only", 0, 1000, 0644,
         AclAttribute({{0x02, 0, kReadWrite}}, kReadWrite), 0, 0755, nullptr},
        {"an ACL lets a user read", 0, 0, 0644, AclAttribute({{0x02, 1000, kRead}}, kRead), 0, 0755, nullptr},
        {"an ACL's mask takes write away", 0, 0, 0644, AclAttribute({{0x02, 1000, kReadWrite}}, kRead), 0, 0755,
         nullptr},
        {"an ACL lets root write", 0, 0, 0644, AclAttribute({{0x02, 0, kReadWrite}}, kReadWrite), 0, 0755, nullptr},
        {"in a folder another user owns", 0, 0, 0644, "", 1000, 0755, "not owned by root"},
        {"in a folder others may write", 0, 0, 0644, "", 0, 0777, "writable by others than root"},
        {"in a folder root's group may write", 0, 0, 0644, "", 0, 0775, "writable by others than root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        ASSERT_TRUE(SetAcl(file, c.acl)) << errno;
        ASSERT_EQ(chown(dir.c_str(), c.folder_owner, 0), 0);
        ASSERT_EQ(chmod(dir.c_str(), c.folder_mode), 0);
        const std::string read = ReadInSandbox(sandbox, seen);
        ASSERT_EQ(chown(dir.c_str(), 0, 0), 0);
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        EXPECT_EQ(read.substr(0, 2), c.why ? "0|" : "1|") << read;
        EXPECT_NE(read.find(c.why ? " ignored: " : "1 malformed line(s) ignored"), std::string::npos) << read;
        if (c.why) {
            EXPECT_NE(read.find(c.why), std::string::npos) << read;
        }
    }
    ASSERT_TRUE(SetAcl(file, ""));
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_EQ(ReadInSandbox(sandbox, "/var/lib/rigset/missing"), "0|");
    // A link is not followed.
    std::filesystem::create_symlink(seen, dir / "link");
    EXPECT_EQ(ReadInSandbox(sandbox, "/var/lib/rigset/link").substr(0, 2), "0|");
    // A folder everybody may write, as the temporary folder is: nobody's word.
    const std::filesystem::path everybodys = std::filesystem::path(sandbox.VarLib()) / "everybodys";
    std::filesystem::create_directory(everybodys);
    ASSERT_EQ(chmod(everybodys.c_str(), 01777), 0);
    test_support::WriteFile(everybodys / "net-helper.conf", "203.0.113.0/24\n");
    const std::string in_open = ReadInSandbox(sandbox, "/var/lib/everybodys/net-helper.conf");
    EXPECT_EQ(in_open.substr(0, 2), "0|") << in_open;
    EXPECT_NE(in_open.find("folder /var/lib/everybodys: writable by others than root"), std::string::npos) << in_open;
}

// An ACL attribute that is not of the kernel's form is no leave to trust.
TEST(NetHelperRequest, AnAclThatCannotBeReadIsAReasonNotToTrust) {
    EXPECT_EQ(nethelper::AclWriters(""), "");
    EXPECT_EQ(nethelper::AclWriters(std::string("\x02\0\0\0", 4)), "");
    EXPECT_NE(nethelper::AclWriters(std::string("\x01\0\0\0", 4)), "");
    EXPECT_NE(nethelper::AclWriters(std::string("\x02\0\0\0\x01\0", 6)), "");
}

// The adapters an address may be added to: the kinds the main window offers,
// no port of a bridge or bond, with carrier.
TEST(NetHelperRequest, AnAddressGoesOnlyOnAnOfferedAdapterWithCarrierThatIsNoPort) {
    platform::Ipv4Link base;
    base.index = 7;
    base.name = "eth0";
    base.up = true;
    base.broadcast = true;
    base.ethernet = true;
    base.carrier = true;
    base.addresses = {{RequestIp("192.0.2.1"), 0, 24, 0}};
    struct Case {
        const char* kind;
        int master;
        bool carrier;
        int status;  // kDone: taken
    } cases[] = {
        {"", 0, true, nh::kDone},
        {"veth", 0, true, nh::kDone},
        {"vlan", 0, true, nh::kDone},
        {"", 3, true, nh::kAdapterKind},
        {"veth", 3, true, nh::kAdapterKind},
        {"bridge", 0, true, nh::kAdapterKind},
        {"bond", 0, true, nh::kAdapterKind},
        {"macvlan", 0, true, nh::kAdapterKind},
        {"vxlan", 0, true, nh::kAdapterKind},
        {"tun", 0, true, nh::kAdapterKind},
        {"ifb", 0, true, nh::kAdapterKind},
        {"dummy", 0, true, nh::kAdapterKind},
        {"", 0, false, nh::kUnusableAdapter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " master " + std::to_string(c.master) + (c.carrier ? "" : " no carrier"));
        platform::Ipv4Link link = base;
        link.kind = c.kind;
        link.master = c.master;
        link.carrier = c.carrier;
        // A VLAN sits on a hardware adapter.
        platform::Ipv4Link bottom = base;
        bottom.index = 9;
        bottom.name = "eth9";
        link.lower = std::string(c.kind) == "vlan" ? bottom.index : 0;
        const auto parsed = Parse({"add", "7", "10.9.9.5/24"});
        ASSERT_TRUE(std::holds_alternative<nethelper::Request>(parsed));
        const auto checked = nethelper::CheckAdapter(std::get<nethelper::Request>(parsed), {link, bottom});
        const auto* refused = std::get_if<nethelper::Refusal>(&checked);
        EXPECT_EQ(refused ? refused->status : nh::kDone, c.status);
        EXPECT_EQ(platform::IsOfferedAdapter(link), c.status != nh::kAdapterKind || c.master != 0);
    }
}

// A VLAN is judged by what it sits on, down to the bottom: on a hardware
// adapter, a veth or another such VLAN it is taken; on a bridge, a bond, a
// macvlan, a tap or a VLAN on one of them, or on an interface of another
// namespace or none that is known, it is not.
TEST(NetHelperRequest, AVlanIsTakenOnlyOnAKindThatIsTaken) {
    platform::Ipv4Link vlan;
    vlan.index = 7;
    vlan.name = "vlan7";
    vlan.kind = "vlan";
    vlan.up = true;
    vlan.broadcast = true;
    vlan.ethernet = true;
    vlan.carrier = true;
    vlan.lower = 8;
    vlan.addresses = {{RequestIp("192.0.2.1"), 0, 24, 0}};
    platform::Ipv4Link lower = vlan;
    lower.index = 8;
    lower.name = "low8";
    lower.lower = 0;
    lower.addresses = {};
    struct Case {
        const char* name;
        const char* lower_kind;  // nullptr: no interface 8 here
        int lower_lower;         // what a lower VLAN sits on: 9, a bridge
        bool elsewhere;
        bool taken;
    } cases[] = {
        {"on a hardware adapter", "", 0, false, true},
        {"on a veth", "veth", 0, false, true},
        {"on a bridge", "bridge", 0, false, false},
        {"on a bond", "bond", 0, false, false},
        {"on a macvlan", "macvlan", 0, false, false},
        {"on a tap", "tun", 0, false, false},
        {"on a VLAN on a bridge", "vlan", 9, false, false},
        {"on an interface of another namespace", "", 0, true, false},
        {"on none that is known", nullptr, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Ipv4Link top = vlan;
        top.lower_elsewhere = c.elsewhere;
        std::vector<platform::Ipv4Link> links{top};
        if (c.lower_kind != nullptr) {
            platform::Ipv4Link below = lower;
            below.kind = c.lower_kind;
            below.lower = c.lower_lower;
            links.push_back(below);
        }
        platform::Ipv4Link bridge = lower;
        bridge.index = 9;
        bridge.kind = "bridge";
        links.push_back(bridge);
        const auto parsed = Parse({"add", "7", "10.9.9.5/24"});
        ASSERT_TRUE(std::holds_alternative<nethelper::Request>(parsed));
        const auto checked = nethelper::CheckAdapter(std::get<nethelper::Request>(parsed), links);
        const auto* refused = std::get_if<nethelper::Refusal>(&checked);
        EXPECT_EQ(refused ? refused->status : nh::kDone, c.taken ? nh::kDone : nh::kAdapterKind);
    }
}

// After the probe the adapter must be the one the checks found, with every
// address it held then.
TEST(NetHelperRequest, TheAdapterMustNotChangeDuringTheProbe) {
    platform::Ipv4Link before;
    before.index = 7;
    before.name = "eth0";
    before.addresses = {{RequestIp("192.0.2.1"), 0, 24, 0}, {RequestIp("198.51.100.1"), 0, 24, 0}};
    platform::Ipv4Link more = before;
    more.addresses.push_back({RequestIp("203.0.113.1"), 0, 24, 0});
    platform::Ipv4Link lost = before;
    lost.addresses.pop_back();
    platform::Ipv4Link renamed = before;
    renamed.name = "eth1";
    platform::Ipv4Link other = before;
    other.index = 8;
    EXPECT_FALSE(nethelper::CheckAdapterUnchanged(before, before));
    EXPECT_FALSE(nethelper::CheckAdapterUnchanged(before, more));
    for (const platform::Ipv4Link& now : {lost, renamed, other}) {
        const auto refused = nethelper::CheckAdapterUnchanged(before, now);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, nh::kUnusableAdapter);
        EXPECT_STREQ(refused->message, "refused: adapter changed during the probe");
    }
}

// Every refusal of an add that the client hands on as its own error has its
// fixed message and words for the person in both languages: the system log
// that cannot record the call and the deadline too.
TEST(NetHelperRequest, EveryRefusalOfAnAddHasItsWordsInBothLanguages) {
    for (int status = nh::kNotEthernet; status <= nh::kTimedOut; ++status) {
        SCOPED_TRACE(status);
        const int error = nh::kRefusedErrorBase + status;
        EXPECT_EQ(nh::RefusalOfError(error), status);
        EXPECT_NE(nh::RefusalMessage(static_cast<nh::Status>(status)), nullptr);
        const char* english = net_helper_texts::ProblemText(Language::English, error);
        const char* chinese = net_helper_texts::ProblemText(Language::Chinese, error);
        ASSERT_NE(english, nullptr);
        ASSERT_NE(chinese, nullptr);
        EXPECT_STRNE(english, chinese);
    }
    EXPECT_EQ(nh::RefusalOfError(nh::kRefusedErrorBase + nh::kTimedOut + 1), 0);
    EXPECT_NE(std::string(net_helper_texts::ProblemText(Language::English, nh::kRefusedErrorBase + nh::kNoLog))
                  .find("system log"),
              std::string::npos);
}

// Every argument in the log line is one quoted field, whatever it holds.
TEST(NetHelperRequest, TheLogLineQuotesAndEscapesEveryArgument) {
    EXPECT_EQ(platform::HelperCallLine(1000, "add", "a0", "8.8.8.8/24 on eth0: added (index 2)", "refused"),
              "uid 1000 \"add\" \"8.8.8.8/24 on eth0: added (index 2)\" on \"a0\": refused");
    EXPECT_EQ(platform::HelperCallLine(0, "add", "a\"0\\", "1\n2\x7f\xff", "x\ny"),
              "uid 0 \"add\" \"1\\x0a2\\x7f\\xff\" on \"a\\\"0\\\\\": x?y");
    EXPECT_EQ(platform::HelperCallLine(0, "", "", "", "refused"), "uid 0 \"\" \"\" on \"\": refused");
    EXPECT_EQ(platform::HelperCallLine(0, std::string(70, 'a'), "a0", "", "refused"),
              "uid 0 \"" + std::string(64, 'a') + "\"... \"\" on \"a0\": refused");
}

}  // namespace
