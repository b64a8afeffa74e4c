// The helper's reading of the kernel's rules and routes while others change
// them: every rule that never changed is in every reading it accepts, as a
// dump of many parts meets rules added and deleted before them.

#include <gtest/gtest.h>

#include <linux/fib_rules.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/route_lookup.h"
#include "tests/helper/net_helper_fixture.h"

namespace {

using net_helper_test::Ip;
using net_helper_test::NetHelperTest;

// Adds (or deletes) the rule "pref 5 to 10.250.0.0/16 lookup 200" over a
// netlink socket of the calling thread's namespace; waits for the kernel's
// acknowledgement.
bool ChurnRule(int fd, bool add) {
    struct {
        nlmsghdr header;
        fib_rule_hdr rule;
        char attributes[64];
    } request{};
    request.header.nlmsg_type = add ? RTM_NEWRULE : RTM_DELRULE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | (add ? NLM_F_CREATE | NLM_F_EXCL : 0);
    request.rule.family = AF_INET;
    request.rule.dst_len = 16;
    request.rule.action = FR_ACT_TO_TBL;
    request.rule.table = 200;
    std::size_t length = NLMSG_LENGTH(sizeof(fib_rule_hdr));
    const auto attribute = [&](unsigned short type, const void* data, unsigned short size) {
        auto* a = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&request) + NLMSG_ALIGN(length));
        a->rta_type = type;
        a->rta_len = RTA_LENGTH(size);
        std::memcpy(RTA_DATA(a), data, size);
        length = NLMSG_ALIGN(length) + RTA_ALIGN(a->rta_len);
    };
    const std::uint32_t priority = 5;
    const platform::Ipv4 destination = Ip("10.250.0.0");
    attribute(FRA_PRIORITY, &priority, sizeof priority);
    attribute(FRA_DST, &destination, sizeof destination);
    request.header.nlmsg_len = static_cast<std::uint32_t>(length);
    if (send(fd, &request, length, 0) < 0) return false;
    alignas(nlmsghdr) char answer[4096];
    return recv(fd, answer, sizeof answer, 0) > 0;
}

// Rules that never change, more than one part of a dump holds, behind a
// rule another thread adds and deletes all along: each reading the helper
// takes has every one of them.
TEST_F(NetHelperTest, EveryUnchangedRuleIsReadWhileOthersChange) {
    constexpr int kRules = 1500;
    test_support::TempDir dir;
    const std::string batch = (dir.path() / "rules").string();
    {
        std::ofstream out(batch);
        for (int i = 0; i < kRules; ++i) {
            out << "rule add pref " << 1000 + i << " to 10." << 60 + i / 256 << "." << i % 256 << ".0/24 lookup 300\n";
        }
    }
    HostCommand({"ip", "-batch", batch});

    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};
    std::thread churn([&] {
        platform::NetNamespace::Scope scope(net_->Host());
        const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (!scope.Entered() || fd < 0) return;
        for (bool add = true; !stop; add = !add) {
            if (ChurnRule(fd, add)) ++changes;
        }
        (void)close(fd);
    });
    int read = 0;
    int incomplete = 0;
    int interrupted = 0;
    InHost([&] {
        for (int i = 0; i < 300; ++i) {
            platform::Ipv4Routing routing;
            const int error = platform::ReadIpv4Routing(routing);
            if (error == EAGAIN) {
                ++interrupted;
                continue;
            }
            ASSERT_EQ(error, 0);
            ++read;
            std::set<platform::Ipv4> seen;
            for (const platform::PolicyRule& rule : routing.rules) {
                if (rule.table == 300) seen.insert(rule.destination);
            }
            if (seen.size() != static_cast<std::size_t>(kRules)) ++incomplete;
        }
    });
    stop = true;
    churn.join();
    EXPECT_GT(changes.load(), 100);
    EXPECT_EQ(incomplete, 0) << read << " read whole, " << interrupted << " given up";
    EXPECT_GT(read, 0) << interrupted << " given up";
}

}  // namespace
