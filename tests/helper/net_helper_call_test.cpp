// The network helper's call as one step, run as a member of a group of the
// test's own on a copy with the rights permitted only, in a lab of the
// test's own: calls at once run one after another, a stopped call holds no
// other for ever, the adapter is checked again after the probe, the probe
// hears a station that answers only its last request, the caller's
// environment reaches no library, and each call is logged whatever the
// caller did to its standard output.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "helper/net_helper_steps.h"
#include "platform/netlink_address.h"
#include "tests/fakes/arp/fake_arp_stations.h"
#include "tests/helper/net_helper_call_fixture.h"

namespace {

using net_helper_test::HelperCopy;
using net_helper_test::kHelper;
using net_helper_test::kNobody;
using platform::Ipv4;
using std::chrono::milliseconds;
namespace fs = std::filesystem;
namespace nh = platform::net_helper;

constexpr gid_t kGroup = net_helper_test::kHelperGroup;
using net_helper_test::NetHelperCallTest;

// Two calls at once for one /24 on two adapters: in every round exactly one
// adds its address, the other is refused (the network is on an adapter by
// the time it looks again).
TEST_F(NetHelperCallTest, TwoCallsAtOnceForOneNetworkAddOneAddress) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t first = StartMember({"add", "rig0", "10.9.9.5/24"});
        const pid_t second = StartMember({"add", "a0", "10.9.9.6/24"});
        const int statuses[] = {Wait(first), Wait(second)};
        EXPECT_EQ((statuses[0] == nh::kDone) + (statuses[1] == nh::kDone), 1) << statuses[0] << " " << statuses[1];
        for (const int status : statuses) {
            EXPECT_TRUE(status == nh::kDone || status == nh::kNetworkOnLink) << status;
        }
        EXPECT_EQ(HostHoldsCount({"10.9.9.5", "10.9.9.6"}), 1);
        HostCommand({"ip", "addr", "flush", "to", "10.9.9.0/24"});
    }
}

// A call its user stops while it holds the lock holds no other for ever:
// the other is refused as busy after its wait, and never both add.
TEST_F(NetHelperCallTest, ACallStoppedDuringItsProbeMakesTheOtherBusyNotBothAdded) {
    const pid_t stopped = StartMember({"add", "rig0", "10.9.8.5/24"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!LockHeld() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(2));
    ASSERT_TRUE(LockHeld());
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);
    const auto start = std::chrono::steady_clock::now();
    const int other = Wait(StartMember({"add", "a0", "10.9.8.6/24"}));
    EXPECT_EQ(other, nh::kBusy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(nh::kLockWaitMs));
    EXPECT_FALSE(HostHolds(net_helper_test::Ip("10.9.8.6")));
    ASSERT_EQ(kill(stopped, SIGCONT), 0);
    EXPECT_EQ(Wait(stopped), nh::kDone);
    EXPECT_EQ(HostHoldsCount({"10.9.8.5", "10.9.8.6"}), 1);
}

// An adapter that loses its address while the helper probes gets nothing:
// the helper looks again after the probe.
TEST_F(NetHelperCallTest, AnAdapterThatLosesItsAddressDuringTheProbeGetsNothing) {
    // Hears the probe's requests on the far end of a0; answers none.
    fake_arp::FakeArpStations listener(net_->Host(), "a1", net_helper_test::Ip("10.9.6.5"), {});
    std::string error;
    ASSERT_TRUE(listener.Start(&error)) << error;
    const pid_t call = StartMember({"add", "a0", "10.9.6.5/24"});
    ASSERT_TRUE(listener.WaitForRequests(1, milliseconds(20000)));
    HostCommand({"ip", "addr", "flush", "dev", "a0"});
    const int status = Wait(call);
    EXPECT_TRUE(status == nh::kNoIpv4OnAdapter || status == nh::kUnusableAdapter) << status;
    EXPECT_FALSE(HostHolds(net_helper_test::Ip("10.9.6.5")));
}

// A station that answers only the probe's last request, a good while after
// it, is still heard: the helper listens after its last request.
TEST_F(NetHelperCallTest, AStationThatAnswersOnlyTheLastProbeIsHeard) {
    std::string error;
    ASSERT_TRUE(net_->Devices().WaitLinkRunning(netns_fixture::kDeviceLink, 10000, &error)) << error;
    const platform::MacAddress station{0x02, 0x00, 0x00, 0x00, 0x00, 0x07};
    fake_arp::FakeArpStations late(net_->Devices(), netns_fixture::kDeviceLink, net_helper_test::Ip("10.9.5.5"),
                                   {{station, milliseconds(350)}});
    late.IgnoreFirstRequests(2);
    ASSERT_TRUE(late.Start(&error)) << error;
    EXPECT_EQ(Wait(StartMember({"add", "rig0", "10.9.5.5/24"})), nh::kAddressInUse);
    EXPECT_EQ(late.Requests(), 3u);
    EXPECT_FALSE(HostHolds(net_helper_test::Ip("10.9.5.5")));
}

// After the add the helper announces the address (RFC 5227): requests whose
// sender and target are the new address.
TEST_F(NetHelperCallTest, TheAddedAddressIsAnnounced) {
    fake_arp::FakeArpStations listener(net_->Host(), "a1", net_helper_test::Ip("10.9.4.5"), {});
    std::string error;
    ASSERT_TRUE(listener.Start(&error)) << error;
    EXPECT_EQ(Wait(StartMember({"add", "a0", "10.9.4.5/24"})), nh::kDone);
    // Three probes, then two announcements: both ask for the address.
    EXPECT_TRUE(listener.WaitForRequests(5, milliseconds(5000))) << listener.Requests();
}

// Taking its address back, the helper takes only its own: where the kernel
// would delete the secondaries of the network with a primary
// (promote_secondaries 0, as Debian has it), an administrator's address added
// to the same network meanwhile stays, and the adapter's setting is as it
// was.
TEST_F(NetHelperCallTest, TakingTheAddressBackLeavesAnAdministratorsAddressOfItsNetwork) {
    const std::string setting = "/proc/sys/net/ipv4/conf/a0/promote_secondaries";
    HostCommand({"sh", "-c", "echo 0 >/proc/sys/net/ipv4/conf/all/promote_secondaries && echo 0 >" + setting});
    const std::string report = InChild(0, {}, [&] {
        std::vector<platform::Ipv4Link> links;
        if (platform::ListIpv4Links(links) != 0) return std::string("no links");
        const auto a0 = std::find_if(links.begin(), links.end(), [](const auto& l) { return l.name == "a0"; });
        if (a0 == links.end()) return std::string("no a0");
        const Ipv4 own = net_helper_test::Ip("10.62.1.5");
        if (platform::AddIpv4Address(a0->index, own, 24) != 0) return std::string("not added");
        // The administrator's address, added while the call was held.
        if (net_->Host().RunProgram({"ip", "addr", "add", "10.62.1.7/24", "dev", "a0"}) != 0)
            return std::string("no administrator's address");
        const nethelper::StepResult back = nethelper::TakeBack(*a0, own, nethelper::StepResult{});
        return back.note;
    });
    EXPECT_EQ(report, "the address was taken back");
    EXPECT_FALSE(HostHolds(net_helper_test::Ip("10.62.1.5")));
    EXPECT_TRUE(HostHolds(net_helper_test::Ip("10.62.1.7")));
    std::string value;
    InHost([&] { value = test_support::ReadFile(setting); });
    EXPECT_EQ(value, "0\n");
}

// Whatever the caller's environment, libnl prints nothing.
TEST_F(NetHelperCallTest, TheCallersEnvironmentReachesNoLibrary) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"probe", "rig0", "0.0.0.0", "192.0.2.77", "300", "first"},
          std::vector<std::string>{"add", "rig0", "10.9.3.5/24"}}) {
        SCOPED_TRACE(arguments[0]);
        std::array<int, 2> errors{-1, -1};
        ASSERT_EQ(pipe2(errors.data(), O_CLOEXEC), 0);
        Launch launch;
        launch.uid = kNobody;
        launch.groups = {kGroup};
        launch.environment = {"NLDBG=7", "NLCB=debug"};
        launch.err = errors[1];
        const pid_t call = Start(copy_->seen(), arguments, launch);
        (void)close(errors[1]);
        std::string text;
        std::array<char, 4096> buffer{};
        for (ssize_t n = 0; (n = read(errors[0], buffer.data(), buffer.size())) > 0;)
            text.append(buffer.data(), static_cast<std::size_t>(n));
        (void)close(errors[0]);
        EXPECT_EQ(Wait(call), nh::kDone);
        EXPECT_EQ(text.substr(0, 2000), "");
    }
}

// ThreadSanitizer's runtime writes a file of its own as a program starts,
// before the program runs: under a file size limit of 0 it dies of SIGXFSZ
// there, whatever the program does.
#if defined(__SANITIZE_THREAD__)
constexpr bool kRunsUnderFileSizeLimit = false;
#else
constexpr bool kRunsUnderFileSizeLimit = true;
#endif

// With standard output a closed pipe, or a file the caller's size limit
// forbids writing, the address is added, the helper ends normally, and the
// log has the call's lines, and that the answer could not be written. A
// refusal to a closed standard error is logged too.
TEST_F(NetHelperCallTest, EveryCallIsLoggedWhateverTheCallerDidToItsOutput) {
    struct Case {
        const char* name;
        bool pipe;  // else a file, with RLIMIT_FSIZE 0
        const char* address;
        int status;
        const char* logged;
    } cases[] = {
        {"closed pipe", true, "10.9.2.5/24", nh::kDone, "\"10.9.2.5/24\" on \"rig0\": added"},
        {"no file size", false, "10.9.1.5/24", nh::kDone, "\"10.9.1.5/24\" on \"rig0\": added"},
        {"refused to a closed pipe", true, "10.9.0.5/16", nh::kBadPrefix,
         "\"10.9.0.5/16\" on \"rig0\": refused: prefix other than 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.pipe && !kRunsUnderFileSizeLimit) continue;
        test_support::TempDir out_dir;
        std::array<int, 2> ends{-1, -1};
        if (c.pipe) {
            ASSERT_EQ(pipe2(ends.data(), O_CLOEXEC), 0);
            (void)close(ends[0]);
        } else {
            ends[1] = open((out_dir.path() / "answer").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(ends[1], 0);
        }
        Launch launch;
        launch.out = ends[1];
        launch.err = ends[1];
        launch.no_file_size = !c.pipe;
        const pid_t call = Start(kHelper, {"add", "rig0", c.address}, launch);
        (void)close(ends[1]);
        EXPECT_EQ(Wait(call), c.status);
        const std::string log = sandbox_->LogUntil(c.logged, milliseconds(10000));
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        if (c.status == nh::kDone) {
            EXPECT_NE(log.find(std::string("\"") + c.address + "\" on \"rig0\": adding"), std::string::npos) << log;
            const std::string unwritten =
                std::string("\"") + c.address + "\" on \"rig0\": the answer could not be written";
            EXPECT_NE(sandbox_->LogUntil(unwritten, milliseconds(10000)).find(unwritten), std::string::npos) << log;
        }
    }
}

}  // namespace
