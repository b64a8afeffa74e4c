// What can hold or silence the network helper, as a member of its group
// meets it: no system log, a log that takes no line, a descriptor limit, a
// package upgrade that replaces the program file during a call, and the
// caller stopping its own helper just before the add.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/helper/net_helper_call_fixture.h"

namespace {

using net_helper_test::Ip;
using net_helper_test::kHelperGroup;
using net_helper_test::NetHelperCallTest;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
namespace nh = platform::net_helper;

// Whether `pid` waits to send to the log: in poll for room to write (the
// probe waits in poll to read).
bool WaitsToWriteItsLog(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fds;
    if (!(syscall >> number >> fds) || (number != 7 && number != 271)) return false;  // poll, ppoll
    const std::uint64_t address = std::stoull(fds, nullptr, 16);
    const int mem = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (mem < 0) return false;
    pollfd waited{};
    const bool read = pread(mem, &waited, sizeof waited, static_cast<off_t>(address)) == sizeof waited;
    (void)close(mem);
    return read && waited.events == POLLOUT;
}

template <class Condition>
bool WaitFor(Condition condition, milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    while (!condition()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

// Without a log to write to (none at /dev/log, or a named pipe there) an add
// is refused with its own status and nothing is added; nor is a probe sent.
TEST_F(NetHelperCallTest, WithoutASystemLogNothingIsAdded) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a named pipe at /dev/log" : "no /dev/log");
        (void)unlink(sandbox_->LogSocket().c_str());
        if (fifo) {
            ASSERT_EQ(mkfifo(sandbox_->LogSocket().c_str(), 0666), 0);
        }
        std::array<int, 2> errors{-1, -1};
        ASSERT_EQ(pipe2(errors.data(), O_CLOEXEC), 0);
        Launch launch;
        launch.uid = net_helper_test::kNobody;
        launch.groups = {kHelperGroup};
        launch.err = errors[1];
        const pid_t call = Start(copy_->seen(), {"add", "rig0", "10.9.7.5/24"}, launch);
        (void)close(errors[1]);
        std::string text;
        std::array<char, 512> buffer{};
        for (ssize_t n = 0; (n = read(errors[0], buffer.data(), buffer.size())) > 0;)
            text.append(buffer.data(), static_cast<std::size_t>(n));
        (void)close(errors[0]);
        EXPECT_EQ(Wait(call), nh::kNoLog);
        EXPECT_EQ(text, std::string(nh::RefusalMessage(nh::kNoLog)) + "\n");
        EXPECT_FALSE(HostHolds(Ip("10.9.7.5")));
        // Nor is a probe sent.
        launch.err = -1;
        EXPECT_EQ(Wait(Start(copy_->seen(), {"probe", "rig0", "0.0.0.0", "192.0.2.77", "200", "first"}, launch)),
                  nh::kNoLog);
    }
}

// A log that takes no line holds no call past its deadline: the call that
// holds the lock ends refused, having added nothing, and a second call is
// refused as busy after its wait for the lock, without waiting for its own
// line; both well within the client's wait.
TEST_F(NetHelperCallTest, ALogThatTakesNoLineHoldsNoCallPastItsDeadline) {
    sandbox_->Pause(true);
    ASSERT_TRUE(sandbox_->Fill());
    const auto start = Clock::now();
    const pid_t first = StartMember({"add", "rig0", "10.9.7.5/24"});
    ASSERT_TRUE(WaitFor([&] { return LockHeld(); }, milliseconds(20000)));
    const pid_t second = StartMember({"add", "a0", "10.9.7.6/24"});
    EXPECT_EQ(Wait(second), nh::kBusy);
    const auto second_ended = Clock::now() - start;
    EXPECT_EQ(Wait(first), nh::kNoLog);
    const auto first_ended = Clock::now() - start;
    EXPECT_GE(second_ended, milliseconds(nh::kLockWaitMs));
    EXPECT_GE(first_ended, milliseconds(nh::kCallDeadlineMs));
    // The client waits 25 seconds for an add.
    EXPECT_LT(first_ended, milliseconds(nh::kCallDeadlineMs + 4000));
    EXPECT_LT(second_ended, milliseconds(nh::kCallDeadlineMs));
    EXPECT_EQ(HostHoldsCount({"10.9.7.5", "10.9.7.6"}), 0);
}

// A netlink socket of this namespace bound to the address group; -1 where
// it cannot be opened or bound.
int AddressMonitor() {
    const int monitor = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (monitor < 0) return -1;
    sockaddr_nl groups{};
    groups.nl_family = AF_NETLINK;
    groups.nl_groups = RTMGRP_IPV4_IFADDR;
    if (bind(monitor, reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0) {
        (void)close(monitor);
        return -1;
    }
    return monitor;
}

// Whether a message on a netlink socket bound to the address group tells
// of `address` added; waits up to `wait` for one.
bool AddressAdded(int monitor, platform::Ipv4 address, milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    alignas(nlmsghdr) std::array<char, 16384> buffer{};
    while (Clock::now() < deadline) {
        pollfd ready{monitor, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        const ssize_t n = recv(monitor, buffer.data(), buffer.size(), 0);
        if (n <= 0) continue;
        auto left = static_cast<int>(n);
        for (auto* h = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type != RTM_NEWADDR) continue;
            const auto* a = static_cast<const ifaddrmsg*>(NLMSG_DATA(h));
            int length = static_cast<int>(IFA_PAYLOAD(h));
            for (const rtattr* r = IFA_RTA(a); RTA_OK(r, length); r = RTA_NEXT(r, length)) {
                platform::Ipv4 local = 0;
                if (r->rta_type != IFA_LOCAL || RTA_PAYLOAD(r) != sizeof local) continue;
                std::memcpy(&local, RTA_DATA(r), sizeof local);
                if (local == address) return true;
            }
        }
    }
    return false;
}

// A caller that kills its helper as soon as its address appears, while an
// administrator's change (a route to the /24) makes the add refusable,
// leaves no address behind: unjudged, it lasts only seconds, and the kernel
// itself deletes it.
TEST_F(NetHelperCallTest, AKillRightAfterTheAddLeavesNoAddressBehind) {
    int killed_with_address = 0;
    for (int round = 0; round < 10 && killed_with_address == 0; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        sandbox_->Pause(true);
        ASSERT_TRUE(sandbox_->Fill());
        const pid_t call = StartMember({"add", "a0", "10.9.6.5/24"});
        ASSERT_TRUE(WaitFor([&] { return WaitsToWriteItsLog(call); }, milliseconds(15000)));
        ASSERT_EQ(kill(call, SIGSTOP), 0);
        HostCommand({"ip", "route", "add", "10.9.6.0/25", "via", "192.0.2.2"});
        int monitor = -1;
        InHost([&] { monitor = AddressMonitor(); });
        ASSERT_GE(monitor, 0);
        (void)sandbox_->Drain();
        sandbox_->Pause(false);
        ASSERT_EQ(kill(call, SIGCONT), 0);
        const bool added = AddressAdded(monitor, Ip("10.9.6.5"), milliseconds(15000));
        (void)kill(call, SIGSTOP);
        (void)close(monitor);
        // Stopped before it judged its add (else it took it back itself).
        if (added && HostHolds(Ip("10.9.6.5"))) ++killed_with_address;
        ASSERT_EQ(kill(call, SIGKILL), 0);
        // Killed; or, where it judged its add before the stop reached it,
        // ended by its refusal of the routed network, its address taken back.
        const int status = Wait(call);
        EXPECT_TRUE(status == -SIGKILL || status == nh::kNetworkRouted) << status;
        EXPECT_TRUE(WaitFor([&] { return !HostHolds(Ip("10.9.6.5")); }, milliseconds(30000)));
        HostCommand({"ip", "route", "del", "10.9.6.0/25"});
    }
    EXPECT_EQ(killed_with_address, 1);
}

// Held right after its add, the helper meets an administrator's address
// added to the same network on the adapter: it takes back its own address
// only, and the administrator's stays.
TEST_F(NetHelperCallTest, AnAdministratorsAddressAddedDuringAHoldAfterTheAddStays) {
    HostCommand({"sh", "-c",
                 "echo 0 >/proc/sys/net/ipv4/conf/all/promote_secondaries && "
                 "echo 0 >/proc/sys/net/ipv4/conf/a0/promote_secondaries"});
    int held_after_add = 0;
    for (int round = 0; round < 10 && held_after_add == 0; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        sandbox_->Pause(true);
        ASSERT_TRUE(sandbox_->Fill());
        const pid_t call = StartMember({"add", "a0", "10.62.1.5/24"});
        ASSERT_TRUE(WaitFor([&] { return WaitsToWriteItsLog(call); }, milliseconds(15000)));
        int monitor = -1;
        InHost([&] { monitor = AddressMonitor(); });
        ASSERT_GE(monitor, 0);
        (void)sandbox_->Drain();
        sandbox_->Pause(false);
        const bool added = AddressAdded(monitor, Ip("10.62.1.5"), milliseconds(15000));
        (void)kill(call, SIGSTOP);
        (void)close(monitor);
        bool held = added && HostHolds(Ip("10.62.1.5"));
        if (held) HostCommand({"ip", "addr", "add", "10.62.1.7/24", "dev", "a0"});
        ASSERT_EQ(kill(call, SIGCONT), 0);
        const int status = Wait(call);
        // Stopped after its last check (the address kept): the round does
        // not count.
        held = held && status != nh::kDone;
        if (held) {
            ++held_after_add;
            const std::string log = sandbox_->LogUntil("the address was taken back", milliseconds(10000));
            // Refused by the check after the add: by the administrator's
            // address on the link, or by its local route where the stop
            // came between the check's reading of the links and of the
            // routes; or, on a machine so busy that the hold took seconds,
            // as too late to keep it.
            EXPECT_TRUE(status == nh::kNetworkOnLink || status == nh::kNetworkRouted || status == nh::kTimedOut)
                << status << "\n"
                << log;
            EXPECT_FALSE(HostHolds(Ip("10.62.1.5")));
            EXPECT_TRUE(HostHolds(Ip("10.62.1.7")));
            EXPECT_NE(log.find("the address was taken back"), std::string::npos) << log;
        }
        (void)net_->Host().RunProgram({"ip", "addr", "del", "10.62.1.7/24", "dev", "a0"});
        (void)net_->Host().RunProgram({"ip", "addr", "del", "10.62.1.5/24", "dev", "a0"});
    }
    EXPECT_EQ(held_after_add, 1);
}

// A log that takes the line before the add but no more within the call's
// deadline: the outcome is not logged, so the call says so (status 22) and
// the address is taken back, all within the deadline.
TEST_F(NetHelperCallTest, AnOutcomeTheLogDoesNotTakeInTimeIsToldAndTheAddUndone) {
    sandbox_->Pause(true);
    ASSERT_TRUE(sandbox_->Fill());
    const auto start = Clock::now();
    const pid_t call = StartMember({"add", "a0", "10.9.6.5/24"});
    ASSERT_TRUE(WaitFor([&] { return WaitsToWriteItsLog(call); }, milliseconds(15000)));
    // Room for the line before the add, none for the outcome.
    ASSERT_TRUE(sandbox_->TakeOneLine());
    EXPECT_EQ(Wait(call), nh::kNoLog);
    EXPECT_LT(Clock::now() - start, milliseconds(nh::kCallDeadlineMs + 1500));
    EXPECT_FALSE(HostHolds(Ip("10.9.6.5")));
    const std::string log = sandbox_->Drain();
    EXPECT_NE(log.find("\"10.9.6.5/24\" on \"a0\": adding"), std::string::npos) << log;
    sandbox_->Pause(false);
}

// Each call ends within its deadline, its answer included, and holds the
// lock no longer than its steps: a caller whose standard output is a full
// pipe nobody reads keeps no other call waiting, nor its own past the
// deadline. A probe asked to listen longer than the call may take is cut
// to it.
TEST_F(NetHelperCallTest, AnAnswerNobodyReadsHoldsNeitherTheLockNorTheCallPastItsDeadline) {
    std::array<int, 2> out{-1, -1};
    ASSERT_EQ(pipe2(out.data(), O_CLOEXEC | O_NONBLOCK), 0);
    const std::string block(4096, 'x');
    while (write(out[1], block.data(), block.size()) > 0) {}
    // Blocking again, as a caller's pipe is.
    ASSERT_EQ(fcntl(out[1], F_SETFL, 0), 0);
    Launch launch;
    launch.uid = net_helper_test::kNobody;
    launch.groups = {kHelperGroup};
    launch.out = out[1];
    const auto start = Clock::now();
    const pid_t stuck = Start(copy_->seen(), {"add", "rig0", "10.9.3.5/24"}, launch);
    // Beside it, a probe of the longest time-out, listening for every answer.
    Launch quiet = launch;
    quiet.out = -1;
    const pid_t probe = Start(copy_->seen(), {"probe", "rig0", "0.0.0.0", "192.0.2.77", "30000", "all"}, quiet);
    ASSERT_TRUE(WaitFor([&] { return HostHolds(Ip("10.9.3.5")); }, milliseconds(15000)));
    // Another call meanwhile gets the lock.
    EXPECT_EQ(Wait(StartMember({"add", "a0", "10.9.2.6/24"})), nh::kDone);
    int status = 0;
    const bool ended =
        WaitFor([&] { return waitpid(stuck, &status, WNOHANG) == stuck; }, milliseconds(nh::kCallDeadlineMs + 5000));
    if (!ended) {
        (void)kill(stuck, SIGKILL);
        (void)waitpid(stuck, &status, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_LT(Clock::now() - start, milliseconds(nh::kCallDeadlineMs + 1500));
    const std::string unwritten = "\"10.9.3.5/24\" on \"rig0\": the answer could not be written";
    EXPECT_NE(sandbox_->LogUntil(unwritten, milliseconds(10000)).find(unwritten), std::string::npos);
    EXPECT_EQ(Wait(probe), nh::kDone);
    EXPECT_LT(Clock::now() - start, milliseconds(nh::kCallDeadlineMs + 1500));
    (void)close(out[0]);
    (void)close(out[1]);
}

// Under a limit of four descriptors the log was opened first: the call
// does not go through, and its line is in the log.
TEST_F(NetHelperCallTest, ADescriptorLimitDoesNotSilenceTheLog) {
    Launch launch;
    launch.uid = net_helper_test::kNobody;
    launch.groups = {kHelperGroup};
    launch.descriptors = 4;
    const int status = Wait(Start(copy_->seen(), {"add", "rig0", "10.9.7.5/24"}, launch));
    EXPECT_NE(status, nh::kDone);
    const std::string logged = "\"10.9.7.5/24\" on \"rig0\": ";
    const std::string log = sandbox_->LogUntil(logged, milliseconds(10000));
    EXPECT_NE(log.find(logged), std::string::npos) << status;
    EXPECT_NE(log.find("(status " + std::to_string(status) + ")"), std::string::npos) << log;
    EXPECT_FALSE(HostHolds(Ip("10.9.7.5")));
}

// Under a limit of four descriptors a member is told so ("error 24", too
// many open files), not that it may not run the helper, and the log has
// the same.
TEST_F(NetHelperCallTest, ADescriptorLimitIsToldAsSuch) {
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    ASSERT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err.data(), O_CLOEXEC), 0);
    Launch launch;
    launch.uid = net_helper_test::kNobody;
    launch.groups = {kHelperGroup};
    launch.descriptors = 4;
    launch.out = out[1];
    launch.err = err[1];
    const pid_t call = Start(copy_->seen(), {"add", "rig0", "10.9.7.5/24"}, launch);
    (void)close(out[1]);
    (void)close(err[1]);
    const auto read_all = [](int fd) {
        std::string text;
        std::array<char, 512> buffer{};
        for (ssize_t n = 0; (n = read(fd, buffer.data(), buffer.size())) > 0;)
            text.append(buffer.data(), static_cast<std::size_t>(n));
        (void)close(fd);
        return text;
    };
    const std::string answer = read_all(out[0]);
    const std::string errors = read_all(err[0]);
    EXPECT_EQ(Wait(call), nh::kFailed);
    EXPECT_EQ(answer, "error " + std::to_string(EMFILE) + "\n");
    EXPECT_EQ(errors, "");
    const std::string logged = "\"10.9.7.5/24\" on \"rig0\": failed: ";
    EXPECT_NE(sandbox_->LogUntil(logged, milliseconds(10000)).find(logged), std::string::npos);
    EXPECT_FALSE(HostHolds(Ip("10.9.7.5")));
}

// Started with an environment, the helper starts itself again without one,
// and keeps its name (what pgrep and ps show) across that restart.
TEST_F(NetHelperCallTest, TheHelperKeepsItsNameAcrossItsRestart) {
    Launch launch;
    launch.uid = net_helper_test::kNobody;
    launch.groups = {kHelperGroup};
    launch.environment = {"LANG=C.UTF-8"};
    const pid_t call = Start(copy_->seen(), {"probe", "rig0", "0.0.0.0", "192.0.2.77", "5000", "first"}, launch);
    const std::string comm = "/proc/" + std::to_string(call) + "/comm";
    const std::string name = std::string(nh::kProgramName).substr(0, 15) + "\n";
    // The restart has run once the process is in its probe: it waits in poll.
    const auto in_probe = [&] {
        std::ifstream syscall("/proc/" + std::to_string(call) + "/syscall");
        long number = -1;
        return static_cast<bool>(syscall >> number) && (number == 7 || number == 271);
    };
    EXPECT_TRUE(WaitFor(in_probe, milliseconds(15000)));
    std::ifstream in(comm);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), name);
    EXPECT_EQ(Wait(call), nh::kDone);
}

// A package upgrade replaces the program file while a call holds the lock
// (its user stopped it): a call of the new file waits for the same lock and
// is refused as busy; never are both added.
TEST_F(NetHelperCallTest, OneLockAcrossAnUpgradeOfTheProgramFile) {
    const pid_t old_call = StartMember({"add", "rig0", "10.9.8.5/24"});
    ASSERT_TRUE(WaitFor([&] { return LockHeld(); }, milliseconds(20000)));
    ASSERT_EQ(kill(old_call, SIGSTOP), 0);
    // As dpkg does: the new file written beside it and renamed over it, its
    // capabilities set after (postinst).
    const std::string beside = copy_->path().string() + ".dpkg-new";
    std::filesystem::copy_file(net_helper_test::kHelper, beside);
    ASSERT_EQ(chown(beside.c_str(), 0, kHelperGroup), 0);
    ASSERT_EQ(chmod(beside.c_str(), 0750), 0);
    ASSERT_EQ(rename(beside.c_str(), copy_->path().c_str()), 0);
    ASSERT_TRUE(copy_->SetCapabilities("cap_net_admin,cap_net_raw+p"));
    EXPECT_EQ(Wait(StartMember({"add", "a0", "10.9.8.6/24"})), nh::kBusy);
    ASSERT_EQ(kill(old_call, SIGCONT), 0);
    EXPECT_EQ(Wait(old_call), nh::kDone);
    EXPECT_EQ(HostHoldsCount({"10.9.8.5", "10.9.8.6"}), 1);
}

// A caller that stops its own helper after its last check, just before the
// add (here: while its line waits for room in the log), can delay the add
// but not widen it: what changed meanwhile is judged after the add, and an
// address that would now be refused is taken back and the call refused.
TEST_F(NetHelperCallTest, WhatChangedWhileTheCallWasStoppedIsJudgedAfterTheAdd) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> change;
        int status;
    } cases[] = {
        {"made a bridge port",
         {{"ip", "link", "add", "brx", "type", "bridge"}, {"ip", "link", "set", "a0", "master", "brx"}},
         nh::kAdapterKind},
        {"taken down", {{"ip", "link", "set", "a0", "down"}}, nh::kUnusableAdapter},
        {"lost its address", {{"ip", "addr", "del", "10.70.0.1/24", "dev", "a0"}}, nh::kUnusableAdapter},
        {"lost its carrier", {{"ip", "link", "set", "a1", "down"}}, nh::kUnusableAdapter},
        {"the /24 routed meanwhile", {{"ip", "route", "add", "10.9.6.0/25", "via", "192.0.2.2"}}, nh::kNetworkRouted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox_->Pause(true);
        ASSERT_TRUE(sandbox_->Fill());
        const pid_t call = StartMember({"add", "a0", "10.9.6.5/24"});
        ASSERT_TRUE(WaitFor([&] { return WaitsToWriteItsLog(call); }, milliseconds(15000)));
        ASSERT_EQ(kill(call, SIGSTOP), 0);
        ASSERT_FALSE(HostHolds(Ip("10.9.6.5")));
        for (const auto& command : c.change) HostCommand(command);
        (void)sandbox_->Drain();
        ASSERT_EQ(kill(call, SIGCONT), 0);
        EXPECT_EQ(Wait(call), c.status);
        EXPECT_FALSE(HostHolds(Ip("10.9.6.5")));
        const std::string log = sandbox_->Drain();
        EXPECT_NE(log.find("\"10.9.6.5/24\" on \"a0\": adding"), std::string::npos) << log;
        EXPECT_NE(log.find("the address was taken back"), std::string::npos) << log;
        // a0 as it was.
        HostCommand({"ip", "link", "set", "a0", "nomaster"});
        (void)net_->Host().RunProgram({"ip", "link", "del", "brx"});
        (void)net_->Host().RunProgram({"ip", "route", "del", "10.9.6.0/25"});
        (void)net_->Host().RunProgram({"ip", "addr", "add", "10.70.0.1/24", "dev", "a0"});
        HostCommand({"ip", "link", "set", "a0", "up"});
        HostCommand({"ip", "link", "set", "a1", "up"});
    }
}

}  // namespace
