// The network helper itself, run through the client as the programs run it,
// inside a network namespace of the test's own: what it refuses (exit status
// and message), the adapters and addresses it will not take, adding a free
// address, the probe with stations that answer, a caller outside the group,
// and a member of the group running a copy with permitted rights only.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <grp.h>
#include <sys/capability.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ipv4_interfaces.h"
#include "platform/net_helper.h"
#include "platform/net_helper_protocol.h"
#include "tests/fakes/arp/fake_arp_stations.h"
#include "tests/helper/net_helper_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using net_helper_test::HelperCopy;
using net_helper_test::Ip;
using net_helper_test::kConfigSeamHelper;
using net_helper_test::kHelper;
using net_helper_test::kLogCopy;
using net_helper_test::kNobody;
using net_helper_test::NetHelperTest;
using platform::Ipv4;
using std::chrono::milliseconds;
namespace fs = std::filesystem;
namespace nh = platform::net_helper;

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

TEST_F(NetHelperTest, AddsAFreePrivateAddressWithItsBroadcast) {
    const int index = HostLinkIndex();
    ASSERT_GT(index, 0);
    int code = -1;
    code = Client([&] { return platform::NetHelperAddAddress(index, Ip("10.200.0.1")); });
    EXPECT_EQ(code, 0);
    int prefix = 0;
    Ipv4 broadcast = 0;
    EXPECT_TRUE(HostHolds(Ip("10.200.0.1"), &prefix, &broadcast));
    EXPECT_EQ(prefix, 24);
    EXPECT_EQ(broadcast, Ip("10.200.0.255"));
    // Kept for good once judged: no lifetime left on it.
    std::string shown;
    InHost([&] {
        FILE* ip = popen("ip -o -4 addr show to 10.200.0.1/32", "r");
        ASSERT_NE(ip, nullptr);
        std::array<char, 512> buffer{};
        while (fgets(buffer.data(), static_cast<int>(buffer.size()), ip) != nullptr) shown += buffer.data();
        (void)pclose(ip);
    });
    EXPECT_NE(shown.find("valid_lft forever preferred_lft forever"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("dynamic"), std::string::npos) << shown;

    // By name too: the same address again is held now.
    const platform::NetHelperRun again = Run({"add", "rig0", "10.200.0.1/24"});
    EXPECT_EQ(again.status, nh::kAddressHeld);
    EXPECT_EQ(again.errors, std::string(nh::RefusalMessage(nh::kAddressHeld)) + "\n");
    EXPECT_EQ(again.output, "");
    code = Client([&] { return platform::NetHelperAddAddress(index, Ip("10.200.0.1")); });
    EXPECT_EQ(code, nh::kRefusedErrorBase + nh::kAddressHeld);
    EXPECT_EQ(nh::RefusalOfError(code), nh::kAddressHeld);
    // The client's error numbers for the helper's other refusals.
    code = Client([&] { return platform::NetHelperAddAddress(0, Ip("10.200.1.7")); });
    EXPECT_EQ(code, ENODEV);
    code = Client([&] { return platform::NetHelperAddAddress(index, Ip("10.200.1.255")); });
    EXPECT_EQ(code, EINVAL);
}

// The adapters and addresses an add request may not take, each with its own
// status and message; nothing is added.
TEST_F(NetHelperTest, RefusesAnAddressInUseOrReachedAndAnAdapterThatIsNoCommissioningOne) {
    std::string error;
    // A station in another network holds 10.201.0.5; the kernel of the
    // devices' namespace answers ARP for it.
    ASSERT_TRUE(net_->AddDeviceAddress("10.201.0.5/24", &error)) << error;
    // The idle (down) adapter holds 10.202.0.1/24; a route leads to
    // 10.203.0.0/16; bare0 is up and holds no IPv4 address; tun0 is up, holds
    // one, and is no Ethernet adapter.
    HostCommand({"ip", "addr", "add", "10.202.0.1/24", "dev", "idle0"});
    HostCommand({"ip", "route", "add", "10.203.0.0/16", "via", "192.0.2.2"});
    ASSERT_TRUE(net_->Host().AddVethPair("bare0", net_->Host(), "bare1", &error)) << error;
    ASSERT_TRUE(net_->Host().SetLinkUp("bare0", &error)) << error;
    ASSERT_TRUE(net_->Host().SetLinkUp("bare1", &error)) << error;
    HostCommand({"ip", "tuntap", "add", "dev", "tun0", "mode", "tun"});
    HostCommand({"ip", "addr", "add", "10.204.0.1/24", "dev", "tun0"});
    HostCommand({"ip", "link", "set", "tun0", "up"});
    // Policy: a rule sends 10.9.9.0/24 to table 100, which has a route for
    // it; a rule prohibits 10.9.10.0/24; 10.9.11.0/24 is unreachable.
    HostCommand({"ip", "rule", "add", "to", "10.9.9.0/24", "lookup", "100"});
    HostCommand({"ip", "route", "add", "10.9.9.0/24", "via", "192.0.2.2", "table", "100"});
    HostCommand({"ip", "rule", "add", "to", "10.9.10.0/24", "prohibit"});
    HostCommand({"ip", "route", "add", "unreachable", "10.9.11.0/24"});
    // port0 is a port of the bridge br0, both up and holding an address;
    // dark0 is up, holds one, and has no carrier (its peer is down); mv0 and
    // tap0 are up, hold one, and are kinds the main window does not offer.
    ASSERT_TRUE(net_->Host().AddVethPair("port0", net_->Host(), "port1", &error)) << error;
    HostCommand({"ip", "link", "add", "br0", "type", "bridge"});
    HostCommand({"ip", "link", "set", "port0", "master", "br0"});
    ASSERT_TRUE(net_->Host().AddVethPair("dark0", net_->Host(), "dark1", &error)) << error;
    HostCommand({"ip", "link", "add", "mv0", "link", "bare0", "type", "macvlan"});
    HostCommand({"ip", "tuntap", "add", "dev", "tap0", "mode", "tap"});
    std::vector<std::pair<const char*, const char*>> held = {
        {"port0", "10.206.0.1/24"}, {"br0", "10.206.1.1/24"},  {"dark0", "10.206.2.1/24"},
        {"mv0", "10.206.3.1/24"},   {"tap0", "10.206.4.1/24"},
    };
    // VLANs on the bridge, the macvlan and the tap, and on a VLAN on the
    // bridge: judged by what they sit on. A kernel without VLANs (no 8021q)
    // leaves them out.
    const bool vlans =
        net_->Host().RunProgram({"ip", "link", "add", "link", "br0", "name", "brv0", "type", "vlan", "id", "5"}) == 0;
    if (vlans) {
        HostCommand({"ip", "link", "add", "link", "mv0", "name", "mvv0", "type", "vlan", "id", "5"});
        HostCommand({"ip", "link", "add", "link", "tap0", "name", "tapv0", "type", "vlan", "id", "5"});
        HostCommand({"ip", "link", "add", "link", "brv0", "name", "brvv0", "type", "vlan", "id", "6"});
        held.insert(held.end(), {{"brv0", "10.206.5.1/24"},
                                 {"mvv0", "10.206.6.1/24"},
                                 {"tapv0", "10.206.7.1/24"},
                                 {"brvv0", "10.206.8.1/24"}});
    } else {
        std::fprintf(stderr, "this kernel makes no VLAN interfaces: the cases of VLANs are left out\n");
    }
    for (const auto& [adapter, address] : held) {
        HostCommand({"ip", "addr", "add", address, "dev", adapter});
        HostCommand({"ip", "link", "set", adapter, "up"});
    }
    HostCommand({"ip", "link", "set", "port1", "up"});
    // The whole answer window of the helper's probe is given to the station.
    ASSERT_TRUE(net_->Devices().WaitLinkRunning(netns_fixture::kDeviceLink, 10000, &error)) << error;
    struct Case {
        const char* adapter;
        const char* address;
        nh::Status status;
        const char* message;  // nullptr: the status's fixed message
    } cases[] = {
        {"rig0", "10.201.0.5", nh::kAddressInUse, nullptr},
        {"rig0", "10.202.0.1", nh::kAddressHeld, nullptr},
        {"rig0", "10.202.0.9", nh::kNetworkOnLink, nullptr},
        {"rig0", "10.203.7.1", nh::kNetworkRouted, nullptr},
        {"rig0", "192.0.2.77", nh::kNetworkOnLink, nullptr},
        {"rig0", "203.0.113.7", nh::kPublicNetwork, nullptr},
        {"rig0", "10.9.9.7", nh::kNetworkRouted, nullptr},
        {"rig0", "10.9.10.7", nh::kNetworkRouted, nullptr},
        {"rig0", "10.9.11.7", nh::kNetworkRouted, nullptr},
        {"bare0", "10.205.0.1", nh::kNoIpv4OnAdapter, nullptr},
        {"tun0", "10.205.0.1", nh::kNotEthernet, nullptr},
        {"port0", "10.205.0.1", nh::kAdapterKind, nullptr},
        {"br0", "10.205.0.1", nh::kAdapterKind, nullptr},
        {"mv0", "10.205.0.1", nh::kAdapterKind, nullptr},
        {"tap0", "10.205.0.1", nh::kAdapterKind, nullptr},
        {"brv0", "10.205.0.1", nh::kAdapterKind, nullptr},
        {"mvv0", "10.205.0.1", nh::kAdapterKind, nullptr},
        {"tapv0", "10.205.0.1", nh::kAdapterKind, nullptr},
        {"brvv0", "10.205.0.1", nh::kAdapterKind, nullptr},
        {"dark0", "10.205.0.1", nh::kUnusableAdapter, "refused: adapter has no carrier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adapter) + " " + c.address);
        const std::string adapter = c.adapter;
        if (!vlans && (adapter == "brv0" || adapter == "mvv0" || adapter == "tapv0" || adapter == "brvv0")) continue;
        const platform::NetHelperRun run = Run({"add", c.adapter, std::string(c.address) + "/24"});
        EXPECT_EQ(run.error, 0);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.errors, std::string(c.message ? c.message : nh::RefusalMessage(c.status)) + "\n");
        EXPECT_EQ(run.output, "");
    }
    for (const char* address : {"10.201.0.5", "10.202.0.9", "10.203.7.1", "192.0.2.77", "203.0.113.7", "10.9.9.7",
                                "10.9.10.7", "10.9.11.7", "10.205.0.1"}) {
        EXPECT_FALSE(HostHolds(Ip(address))) << address;
    }
}

// A public network is taken only where the administrator's file, owned by
// root and writable by no one else (by its mode, an ACL or its folder), lists
// it; the log says why a file was not read.
TEST_F(NetHelperTest, APublicNetworkOnlyWithTheAdministratorsLeave) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to own the administrator's file";
    platform::SetNetHelperPath(kConfigSeamHelper);
    // The file and its folder as the helper sees them: /var/lib/rigset, in
    // folders only root may write, wherever the test's files lie.
    const std::string config = sandbox_->ConfigFile();
    const fs::path folder = sandbox_->ConfigFolder();
    const char* const conf = config.c_str();
    const std::vector<std::string> add = {"add", "rig0", "203.0.113.7/24"};
    // No file; a file that allows another network.
    platform::NetHelperRun run = Run(add);
    EXPECT_EQ(run.status, nh::kPublicNetwork) << run.errors;
    test_support::WriteFile(conf, "# lab\n198.18.0.0/15\n");
    ASSERT_EQ(chmod(conf, 0644), 0);
    run = Run(add);
    EXPECT_EQ(run.status, nh::kPublicNetwork) << run.errors;
    // The network listed, in a file another user owns, or may write through
    // an ACL, or in a folder another user owns: ignored, and logged.
    test_support::WriteFile(conf, "# lab\n198.18.0.0/15\n203.0.113.0/24\n");
    const std::string user_writes = std::string("\x02\0\0\0", 4) + std::string("\x01\0\x06\0\xff\xff\xff\xff", 8) +
                                    std::string("\x02\0\x06\0\xfe\xff\0\0", 8) +  // user 65534: rw
                                    std::string("\x04\0\x04\0\xff\xff\xff\xff", 8) +
                                    std::string("\x10\0\x06\0\xff\xff\xff\xff", 8) +
                                    std::string("\x20\0\x04\0\xff\xff\xff\xff", 8);
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        const char* logged;
    } cases[] = {
        {"another user's", [&] { ASSERT_EQ(chown(conf, kNobody, 0), 0); }, [&] { ASSERT_EQ(chown(conf, 0, 0), 0); },
         "ignored: not owned by root"},
        {"an ACL lets another user write",
         [&] {
             ASSERT_EQ(setxattr(conf, "system.posix_acl_access", user_writes.data(), user_writes.size(), 0), 0)
                 << errno;
         },
         [&] {
             // The mode's group bits showed the ACL's mask.
             ASSERT_EQ(removexattr(conf, "system.posix_acl_access"), 0);
             ASSERT_EQ(chmod(conf, 0644), 0);
         },
         "ignored: an ACL lets others than root write"},
        {"root's group may write", [&] { ASSERT_EQ(chmod(conf, 0664), 0); }, [&] { ASSERT_EQ(chmod(conf, 0644), 0); },
         "ignored: writable by others than root"},
        {"a folder another user owns", [&] { ASSERT_EQ(chown(folder.c_str(), kNobody, 0), 0); },
         [&] { ASSERT_EQ(chown(folder.c_str(), 0, 0), 0); }, "ignored: folder "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        const auto start = fs::exists(kLogCopy, ec) ? fs::file_size(kLogCopy, ec) : 0;
        c.make();
        run = Run(add);
        c.undo();
        EXPECT_EQ(run.status, nh::kPublicNetwork) << run.errors;
        const std::string log = test_support::ReadFile(kLogCopy).substr(start);
        EXPECT_NE(log.find("\"203.0.113.7/24\" on \"rig0\": refused: public network"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    EXPECT_FALSE(HostHolds(Ip("203.0.113.7")));
    // Root's own: taken.
    run = Run(add);
    EXPECT_EQ(run.status, nh::kDone) << run.errors;
    EXPECT_EQ(run.output, "added\n");
    EXPECT_TRUE(HostHolds(Ip("203.0.113.7")));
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

// Each call leaves a line in the log: who, what, where, and the outcome;
// refusals and probes too, and an add or a probe one more before it acts.
// Every argument is one quoted field. (Lines of other tests' calls are told
// apart by their addresses.)
TEST_F(NetHelperTest, LogsEveryCallRefusedProbedOrDoneWithItsArgumentsQuoted) {
    platform::SetNetHelperPath(kConfigSeamHelper);
    std::error_code ec;
    const auto start = fs::exists(kLogCopy, ec) ? fs::file_size(kLogCopy, ec) : 0;
    EXPECT_EQ(Run({"add", "rig0", "10.209.0.1/16"}).status, nh::kBadPrefix);
    EXPECT_EQ(Run({"probe", "rig0", "0.0.0.0", "10.209.0.9", "300", "first"}).status, nh::kDone);
    EXPECT_EQ(Run({"add", "rig0", "10.209.1.1/24"}).status, nh::kDone);
    EXPECT_EQ(Run({"add", "rig0", "10.209.1.1/24"}).status, nh::kAddressHeld);
    EXPECT_EQ(Run({"add", "rig0", "10.209.2.1/24 on eth0: added (index 2)"}).status, nh::kMalformed);
    const std::string text = test_support::ReadFile(kLogCopy);
    std::vector<std::string> lines;
    std::istringstream in(text.substr(std::min<std::size_t>(start, text.size())));
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"10.209.") != std::string::npos) lines.push_back(line);
    }
    const std::string uid = "uid " + std::to_string(getuid()) + " ";
    const std::string index = std::to_string(HostLinkIndex());
    const std::vector<std::string> expected = {
        uid + "\"add\" \"10.209.0.1/16\" on \"rig0\": refused: prefix other than 24 (status 5)",
        uid + "\"probe\" \"10.209.0.9\" on \"rig0\": probing (index " + index + ")",
        uid + "\"probe\" \"10.209.0.9\" on \"rig0\": probed: 0 answered",
        uid + "\"add\" \"10.209.1.1/24\" on \"rig0\": adding (index " + index + ")",
        uid + "\"add\" \"10.209.1.1/24\" on \"rig0\": added (index " + index + ")",
        uid +
            "\"add\" \"10.209.1.1/24\" on \"rig0\": refused: address held by an interface of this machine (status 14)",
        uid + "\"add\" \"10.209.2.1/24 on eth0: added (index 2)\" on \"rig0\": refused: malformed prefix (status 3)",
    };
    EXPECT_EQ(lines, expected) << text;
}

// The status line of a process's mask ("SigIgn", "SigBlk"), 0 when unread.
unsigned long long SignalMask(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    }
    return 0;
}

// Whatever its starter set, the helper starts with every signal at its
// default and none blocked: started with SIGTERM ignored and SIGINT blocked,
// it still ends on SIGTERM.
TEST_F(NetHelperTest, StartsWithEverySignalAtItsDefaultAndNoneBlocked) {
    const std::vector<std::string> texts = {kHelper, "probe", "rig0", "0.0.0.0", "192.0.2.77", "20000", "first"};
    std::vector<char*> argv;
    std::vector<std::string> copies = texts;
    for (std::string& t : copies) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::array<char*, 1> envp{nullptr};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::NetNamespace::Scope scope(net_->Host());
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        if (!scope.Entered() || sigaction(SIGTERM, &ignore, nullptr) != 0 ||
            sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0)
            _exit(201);
        execve(kHelper, argv.data(), envp.data());
        _exit(202);
    }
    const auto bit = [](int signal) { return 1ULL << (signal - 1); };
    // The helper runs (the child has replaced itself with it) and has set
    // itself up once SIGTERM is no longer ignored.
    const fs::path helper = fs::canonical(kHelper);
    const fs::path exe = "/proc/" + std::to_string(child) + "/exe";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool reset = false;
    while (!reset && std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        reset = fs::read_symlink(exe, ec) == helper && (SignalMask(child, "SigIgn") & bit(SIGTERM)) == 0 &&
                (SignalMask(child, "SigBlk") & bit(SIGINT)) == 0;
        if (!reset) std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_TRUE(reset);
    ASSERT_EQ(kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
    }
}

// A caller that is neither root nor in the group that owns the helper's
// file is refused before the helper reads its request: nobody without
// groups runs a copy that others may execute.
TEST_F(NetHelperTest, RefusesACallerOutsideTheGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the helper as another user";
    HelperCopy copy(*sandbox_, 0, 0755);
    ASSERT_TRUE(copy.Ok());
    const int index = HostLinkIndex();
    EXPECT_EQ(RunAs(copy.seen(), kNobody, {}, {"add", std::to_string(index), "10.200.0.1/24"}),
              std::to_string(nh::kNotPermitted) + " " + nh::RefusalMessage(nh::kNotPermitted) + "\n");
    EXPECT_FALSE(HostHolds(Ip("10.200.0.1")));
}

// Installed as the package installs it (root and the helper's group, 0750,
// both rights permitted only), a member of the group adds an address: the
// helper raises each right itself. A copy without the rights, whose raising
// fails, adds nothing.
TEST_F(NetHelperTest, AMemberOfTheGroupAddsWithPermittedRightsOnly) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the copy its rights";
    constexpr gid_t kGroup = 4242;  // no name needed: the helper reads the file's group
    const int index = HostLinkIndex();
    HelperCopy bare(*sandbox_, kGroup, 0750);
    ASSERT_TRUE(bare.Ok());
    EXPECT_EQ(RunAs(bare.seen(), kNobody, {kGroup}, {"add", std::to_string(index), "10.200.0.1/24"}),
              std::to_string(nh::kRightUnavailable) + " " + nh::RefusalMessage(nh::kRightUnavailable) + "\n");
    EXPECT_FALSE(HostHolds(Ip("10.200.0.1")));

    HelperCopy installed(*sandbox_, kGroup, 0750);
    ASSERT_TRUE(installed.Ok());
    ASSERT_TRUE(installed.SetCapabilities("cap_net_admin,cap_net_raw+p"));
    EXPECT_EQ(RunAs(installed.seen(), kNobody, {kGroup}, {"add", std::to_string(index), "10.200.0.1/24"}), "0 ");
    EXPECT_TRUE(HostHolds(Ip("10.200.0.1")));
    EXPECT_EQ(RunAs(installed.seen(), kNobody, {kGroup}, {"probe", "rig0", "0.0.0.0", "192.0.2.2", "2000", "first"}),
              "0 ");
}

}  // namespace
