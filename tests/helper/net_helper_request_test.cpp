// The helper's request reading and its checks of caller and adapter, called
// directly: what the programs send is read back whole, and the judgements
// that need a system state other than the test's (a caller outside the
// group, an adapter that holds the sender address) are shown on made-up
// values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helper/net_helper_request.h"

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

TEST(NetHelperRequest, CallerMustBeRootOrInTheGroup) {
    struct Case {
        const char* name;
        platform::NetHelperUser user;
        bool allowed;
    } cases[] = {
        {"root", {0, 0, {}, std::nullopt, true}, true},
        {"member by supplementary group", {1000, 1000, {24, 990}, 990, true}, true},
        {"member by real group", {1000, 990, {}, 990, true}, true},
        {"outside the group", {1000, 1000, {24, 100}, 990, true}, false},
        {"no such group on the system", {1000, 1000, {990}, std::nullopt, true}, false},
        {"nobody", {65534, 65534, {}, 990, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = nethelper::CheckCaller(c.user);
        EXPECT_EQ(!refused, c.allowed);
        if (refused) {
            EXPECT_EQ(refused->status, nh::kNotPermitted);
            EXPECT_STREQ(refused->message, "refused: caller is neither root nor in the group rigset");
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

}  // namespace
