// The helper's request reading and its checks of caller and adapter, called
// directly: what the programs send is read back whole, and the judgements
// that need a system state other than the test's (a caller outside the
// group, an adapter that holds the sender address) are shown on made-up
// values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "helper/net_helper_config.h"
#include "helper/net_helper_request.h"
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
// 192.168.2.0/24, a down one holding 10.1.1.1/16, routes to 172.20.0.0/16
// and to the host 10.77.0.9, and a default route.
TEST(NetHelperRequest, AnAddressToAddIsHeldByNoInterfaceAndReachedByNoRouteButTheDefault) {
    platform::Ipv4Link eth;
    eth.index = 2;
    eth.up = true;
    eth.addresses = {{RequestIp("192.168.2.1"), 0, 24, 0}};
    platform::Ipv4Link down;
    down.index = 3;
    down.addresses = {{RequestIp("10.1.1.1"), 0, 16, 0}};
    const std::vector<platform::Ipv4Link> links{eth, down};
    const std::vector<platform::Ipv4Route> routes{
        {0, 0, 254}, {RequestIp("172.20.0.0"), 16, 254}, {RequestIp("10.77.0.9"), 32, 100}};
    struct Case {
        const char* address;
        int status;  // kDone: free
    } cases[] = {
        {"192.168.2.1", nh::kAddressHeld},   {"10.1.1.1", nh::kAddressHeld},
        {"192.168.2.7", nh::kNetworkOnLink}, {"10.1.200.7", nh::kNetworkOnLink},
        {"172.20.3.4", nh::kNetworkRouted},  {"10.77.0.20", nh::kNetworkRouted},
        {"192.168.3.1", nh::kDone},          {"10.2.0.1", nh::kDone},
        {"172.21.0.1", nh::kDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto refused = nethelper::CheckAddressFree(RequestIp(c.address), links, routes);
        EXPECT_EQ(refused ? refused->status : nh::kDone, c.status);
        if (refused) {
            EXPECT_STREQ(refused->message, nh::RefusalMessage(static_cast<nh::Status>(c.status)));
        }
    }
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

// The file counts only when root owns it and no one else may write it.
TEST(NetHelperRequest, TheAdministratorsFileIsReadOnlyWhenOnlyRootMayWriteIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file its owner";
    test_support::TempDir dir;
    const std::filesystem::path file = dir.path() / "net-helper.conf";
    test_support::WriteFile(file, "203.0.113.0/24\nnot a network\n");
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool read;
    } cases[] = {
        {"root's, 0644", 0, 0, 0644, true},
        {"root's, group root may write", 0, 0, 0664, true},
        {"another user's", 1000, 0, 0644, false},
        {"others may write", 0, 0, 0646, false},
        {"another group may write", 0, 1000, 0664, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        const nethelper::AdministratorNetworks read = nethelper::ReadAdministratorNetworks(file.c_str());
        EXPECT_EQ(read.networks.size(), c.read ? 1u : 0u);
        EXPECT_NE(read.note.find(c.read ? "1 malformed line(s) ignored" : " ignored: "), std::string::npos)
            << read.note;
    }
    const nethelper::AdministratorNetworks missing =
        nethelper::ReadAdministratorNetworks((dir.path() / "missing").c_str());
    EXPECT_TRUE(missing.networks.empty());
    EXPECT_EQ(missing.note, "");
    // A link is not followed.
    std::filesystem::create_symlink(file, dir.path() / "link");
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_TRUE(nethelper::ReadAdministratorNetworks((dir.path() / "link").c_str()).networks.empty());
}

}  // namespace
