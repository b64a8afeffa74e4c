// The network helper itself, run through the client as the programs run it,
// inside a network namespace of the test's own: what it refuses (exit status
// and message), adding an address, the probe with stations that answer, and
// a caller outside the group.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ipv4_interfaces.h"
#include "platform/net_helper.h"
#include "platform/net_helper_protocol.h"
#include "rigset_test_paths.h"
#include "tests/fakes/arp/fake_arp_stations.h"
#include "tests/fakes/netns/netns_gtest.h"

namespace {

namespace nh = platform::net_helper;
using platform::Ipv4;
using std::chrono::milliseconds;

Ipv4 Ip(const char* text) { return *platform::ParseIpv4(text); }

constexpr const char* kHelper = RIGSET_BINARY_DIR "/helper/rigset-net-helper";

class NetHelperTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetNetHelperPath(kHelper);
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        RIGSET_NETNS_REQUIRE(net_, error);
        // A second adapter that stays down.
        ASSERT_TRUE(net_->Host().AddVethPair("idle0", net_->Host(), "idle1", &error)) << error;
    }
    void TearDown() override { platform::SetNetHelperPath({}); }

    template <class F>
    void InHost(F&& fn) {
        platform::NetNamespace::Scope scope(net_->Host());
        ASSERT_TRUE(scope.Entered());
        fn();
    }

    platform::NetHelperRun Run(const std::vector<std::string>& arguments) {
        platform::NetHelperRun run;
        InHost([&] { run = platform::RunNetHelper(arguments, milliseconds(20000)); });
        return run;
    }

    int HostLinkIndex() {
        int index = 0;
        InHost([&] { index = platform::InterfaceIndexOfAddress(net_->HostAddress()); });
        return index;
    }

    bool HostHolds(Ipv4 address, int* prefix = nullptr, Ipv4* broadcast = nullptr) {
        bool found = false;
        InHost([&] {
            std::vector<platform::Ipv4Link> links;
            ASSERT_EQ(platform::ListIpv4Links(links), 0);
            for (const auto& l : links) {
                for (const auto& a : l.addresses) {
                    if (a.address != address) continue;
                    found = true;
                    if (prefix) *prefix = a.prefix_length;
                    if (broadcast) *broadcast = a.broadcast;
                }
            }
        });
        return found;
    }

    std::unique_ptr<netns_fixture::VethPair> net_;
};

TEST_F(NetHelperTest, RefusesEveryRequestOutsideItsTwoStepsWithAFixedStatusAndMessage) {
    const std::string long_text(80, '1');
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{}, nh::kUsage, "usage: rigset-net-helper add ADAPTER A.B.C.D/24 | probe ADAPTER SOURCE TARGET MS first|all"},
        {{"del", "rig0", "198.51.100.1/24"}, nh::kUsage, "refused: unknown command"},
        {{"ADD", "rig0", "198.51.100.1/24"}, nh::kUsage, "refused: unknown command"},
        {{"add", "rig0"},
         nh::kUsage,
         "usage: rigset-net-helper add ADAPTER A.B.C.D/24 | probe ADAPTER SOURCE TARGET MS first|all"},
        {{"add", "rig0", "198.51.100.1/24", "x"},
         nh::kUsage,
         "usage: rigset-net-helper add ADAPTER A.B.C.D/24 | probe ADAPTER SOURCE TARGET MS first|all"},
        {{"probe", "rig0", "192.0.2.1", "192.0.2.2", "300"},
         nh::kUsage,
         "usage: rigset-net-helper add ADAPTER A.B.C.D/24 | probe ADAPTER SOURCE TARGET MS first|all"},
        {{"probe", "rig0", "192.0.2.1", "192.0.2.2", "300", "all", "x"},
         nh::kUsage,
         "usage: rigset-net-helper add ADAPTER A.B.C.D/24 | probe ADAPTER SOURCE TARGET MS first|all"},
        {{"add", "rig0", long_text}, nh::kMalformed, "refused: argument too long"},
        {{"add", "rig0", "198.51.100.1"}, nh::kMalformed, "refused: malformed address"},
        {{"add", "rig0", "198.51.100.01/24"}, nh::kMalformed, "refused: malformed address"},
        {{"add", "rig0", "198.51.100.1 /24"}, nh::kMalformed, "refused: malformed address"},
        {{"add", "rig0", "198.51.100/24"}, nh::kMalformed, "refused: malformed address"},
        {{"add", "rig0", "198.51.100.1/024"}, nh::kMalformed, "refused: malformed prefix"},
        {{"add", "rig0", "198.51.100.1/33"}, nh::kMalformed, "refused: malformed prefix"},
        {{"add", "rig/0", "198.51.100.1/24"}, nh::kMalformed, "refused: malformed adapter name"},
        {{"add", "a-name-of-16-ch", "198.51.100.1/24"}, nh::kUnknownAdapter, "refused: unknown adapter"},
        {{"add", "a-name-of-16-chr", "198.51.100.1/24"}, nh::kMalformed, "refused: malformed adapter name"},
        {{"add", "007", "198.51.100.1/24"}, nh::kMalformed, "refused: malformed adapter index"},
        {{"add", "99999999999", "198.51.100.1/24"}, nh::kMalformed, "refused: malformed adapter index"},
        {{"add", "rig0", "198.51.100.1/16"}, nh::kBadPrefix, "refused: prefix other than 24"},
        {{"add", "rig0", "198.51.100.1/32"}, nh::kBadPrefix, "refused: prefix other than 24"},
        {{"add", "rig0", "0.0.0.0/24"}, nh::kBadAddress, "refused: zero address"},
        {{"add", "rig0", "0.1.2.3/24"}, nh::kBadAddress, "refused: address in network 0"},
        {{"add", "rig0", "127.0.0.2/24"}, nh::kBadAddress, "refused: loopback address"},
        {{"add", "rig0", "224.0.0.1/24"}, nh::kBadAddress, "refused: multicast address"},
        {{"add", "rig0", "239.255.255.250/24"}, nh::kBadAddress, "refused: multicast address"},
        {{"add", "rig0", "255.255.255.255/24"}, nh::kBadAddress, "refused: broadcast address"},
        {{"add", "rig0", "240.0.0.1/24"}, nh::kBadAddress, "refused: reserved address"},
        {{"add", "rig0", "198.51.100.255/24"}, nh::kBadAddress, "refused: broadcast address of the /24"},
        {{"add", "rig0", "198.51.100.0/24"}, nh::kBadAddress, "refused: network address of the /24"},
        {{"add", "nosuch0", "198.51.100.1/24"}, nh::kUnknownAdapter, "refused: unknown adapter"},
        {{"add", "0", "198.51.100.1/24"}, nh::kUnknownAdapter, "refused: unknown adapter"},
        {{"add", "2147483647", "198.51.100.1/24"}, nh::kUnknownAdapter, "refused: unknown adapter"},
        {{"add", "lo", "198.51.100.1/24"}, nh::kUnusableAdapter, "refused: loopback adapter"},
        {{"add", "idle0", "198.51.100.1/24"}, nh::kUnusableAdapter, "refused: adapter is down"},
        {{"probe", "rig0", "192.0.2.1", "192.0.2.255", "300", "all"},
         nh::kBadAddress,
         "refused: broadcast address of the /24"},
        {{"probe", "rig0", "192.0.2.1", "224.0.0.1", "300", "all"}, nh::kBadAddress, "refused: multicast address"},
        {{"probe", "rig0", "192.0.2.1", "0.0.0.0", "300", "all"}, nh::kBadAddress, "refused: zero address"},
        {{"probe", "rig0", "192.0.2.1", "127.0.0.1", "300", "all"}, nh::kBadAddress, "refused: loopback address"},
        // An ARP request with a sender address the adapter does not hold
        // would teach the neighbours a wrong station for that address.
        {{"probe", "rig0", "192.0.2.9", "192.0.2.2", "300", "all"},
         nh::kBadSource,
         "refused: sender address not held by the adapter"},
        {{"probe", "rig0", "255.255.255.255", "192.0.2.2", "300", "all"}, nh::kBadSource, "refused: broadcast address"},
        {{"probe", "rig0", "192.0.2.1", "192.0.2.2", "0", "all"}, nh::kBadTimeout, "refused: time-out out of bounds"},
        {{"probe", "rig0", "192.0.2.1", "192.0.2.2", "30001", "all"},
         nh::kBadTimeout,
         "refused: time-out out of bounds"},
        {{"probe", "rig0", "192.0.2.1", "192.0.2.2", "100000", "all"}, nh::kMalformed, "refused: malformed time-out"},
        {{"probe", "rig0", "192.0.2.1", "192.0.2.2", "-1", "all"}, nh::kMalformed, "refused: malformed time-out"},
        {{"probe", "rig0", "192.0.2.1", "192.0.2.2", "300", "every"}, nh::kMalformed, "refused: malformed answer mode"},
        {{"probe", "idle0", "0.0.0.0", "192.0.2.2", "300", "all"}, nh::kUnusableAdapter, "refused: adapter is down"},
        {{"probe", "lo", "0.0.0.0", "192.0.2.2", "300", "all"}, nh::kUnusableAdapter, "refused: loopback adapter"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments) line += "'" + a + "' ";
        SCOPED_TRACE(line);
        const platform::NetHelperRun run = Run(c.arguments);
        EXPECT_EQ(run.error, 0);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.errors, std::string(c.message) + "\n");
        EXPECT_EQ(run.output, "");
    }
    // Nothing of the refused requests reached the adapters.
    EXPECT_FALSE(HostHolds(Ip("198.51.100.1")));
}

TEST_F(NetHelperTest, AddsTheAddressWithItsBroadcastAndReportsTheKernelsRefusal) {
    const int index = HostLinkIndex();
    ASSERT_GT(index, 0);
    int code = -1;
    InHost([&] { code = platform::NetHelperAddAddress(index, Ip("198.51.100.1")); });
    EXPECT_EQ(code, 0);
    int prefix = 0;
    Ipv4 broadcast = 0;
    EXPECT_TRUE(HostHolds(Ip("198.51.100.1"), &prefix, &broadcast));
    EXPECT_EQ(prefix, 24);
    EXPECT_EQ(broadcast, Ip("198.51.100.255"));

    // By name too; the same address again is the kernel's EEXIST.
    const platform::NetHelperRun again = Run({"add", "rig0", "198.51.100.1/24"});
    EXPECT_EQ(again.status, nh::kFailed);
    EXPECT_EQ(again.output, "error " + std::to_string(EEXIST) + "\n");
    InHost([&] { code = platform::NetHelperAddAddress(index, Ip("198.51.100.1")); });
    EXPECT_EQ(code, EEXIST);
    // The client's error numbers for the helper's refusals.
    InHost([&] { code = platform::NetHelperAddAddress(0, Ip("198.51.100.7")); });
    EXPECT_EQ(code, ENODEV);
    InHost([&] { code = platform::NetHelperAddAddress(index, Ip("198.51.100.255")); });
    EXPECT_EQ(code, EINVAL);
}

TEST_F(NetHelperTest, ProbeReportsTheStationsThatAnswered) {
    const platform::MacAddress first{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const platform::MacAddress second{0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
    fake_arp::FakeArpStations stations(net_->Devices(), netns_fixture::kDeviceLink, Ip("192.0.2.10"),
                                       {{second}, {first}});
    std::string error;
    ASSERT_TRUE(stations.Start(&error)) << error;
    platform::ArpProbeRequest r;
    r.interface_index = HostLinkIndex();
    r.source = net_->HostAddress();
    r.target = Ip("192.0.2.10");
    r.timeout = milliseconds(600);
    r.all_answers = true;
    platform::ArpProbeResult all;
    InHost([&] { all = platform::NetHelperArpProbe(r); });
    EXPECT_EQ(all.code, platform::kArpAnswered);
    EXPECT_EQ(all.answers, (std::vector<platform::MacAddress>{second, first}));

    const platform::NetHelperRun raw = Run({"probe", "rig0", "0.0.0.0", "192.0.2.10", "600", "first"});
    EXPECT_EQ(raw.status, nh::kDone);
    EXPECT_EQ(raw.output, "answers 1\nmac 02:00:00:00:00:02\n");

    // Nobody at the address: no answer, after the probe's window.
    r.target = Ip("192.0.2.77");
    r.timeout = milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    platform::ArpProbeResult silent;
    InHost([&] { silent = platform::NetHelperArpProbe(r); });
    EXPECT_EQ(silent.code, platform::kArpNoAnswer);
    EXPECT_TRUE(silent.answers.empty());
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(300));

    // A sender address the adapter does not hold is refused, not sent.
    const std::size_t heard = stations.Requests();
    r.target = Ip("192.0.2.10");
    r.source = Ip("192.0.2.10");
    platform::ArpProbeResult spoofed;
    InHost([&] { spoofed = platform::NetHelperArpProbe(r); });
    EXPECT_EQ(spoofed.code, EINVAL);
    EXPECT_EQ(stations.Requests(), heard);
}

// A caller that is neither root nor in the group is refused before the
// helper reads its request: run as nobody without groups, in a child.
TEST_F(NetHelperTest, RefusesACallerOutsideTheGroup) {
    const int index = HostLinkIndex();
    std::array<int, 2> fds{-1, -1};
    ASSERT_EQ(pipe(fds.data()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)close(fds[0]);
        platform::NetNamespace::Scope scope(net_->Host());
        int result = 200;
        if (!scope.Entered() || setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0) {
            _exit(201);
        }
        const platform::NetHelperRun run =
            platform::RunNetHelper({"add", std::to_string(index), "198.51.100.1/24"}, milliseconds(20000));
        const std::string report = std::to_string(run.status) + " " + run.errors;
        (void)!write(fds[1], report.data(), report.size());
        result = platform::NetHelperAddAddress(index, Ip("198.51.100.1"));
        _exit(result);
    }
    (void)close(fds[1]);
    std::string report;
    std::array<char, 256> buffer{};
    ssize_t n = 0;
    while ((n = read(fds[0], buffer.data(), buffer.size())) > 0) report.append(buffer.data(), static_cast<size_t>(n));
    (void)close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(report, std::to_string(nh::kNotPermitted) + " refused: caller is neither root nor in the group rigset\n");
    EXPECT_EQ(WEXITSTATUS(status), EPERM);
    EXPECT_FALSE(HostHolds(Ip("198.51.100.1")));
}

}  // namespace
