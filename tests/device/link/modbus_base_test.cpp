// The Modbus link against the fake device.

#include "device/link/modbus_base.h"
#include "platform/socket_control.h"
#include "platform/udp_socket.h"
#include "platform/worker.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/device/link/network_breakers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using fakes::FakeModbusDevice;

namespace {

class ModbusLink : public ::testing::Test {
protected:
    void SetUp() override {
        auto map = fakes::ModelRegisterMap(fakes::FakeModel::Encoder);
        for (int a = 0; a < 512; ++a) {
            map.input_registers[static_cast<size_t>(a)] = static_cast<uint16_t>(a);
            map.holding_registers[static_cast<size_t>(a)] = static_cast<uint16_t>(20000 + a);
        }
        for (int b = 0; b < 16; ++b) {
            map.coils[static_cast<size_t>(b)] = b % 3 == 0;
            map.discrete_inputs[static_cast<size_t>(b)] = b % 2;
        }
        device_.SetRegisterMap(map);
        ASSERT_TRUE(device_.Start()) << device_.ErrorText();
        link_.SetAddressTexts("00:11:22:33:44:55", "127.0.0.1");
    }

    FakeModbusDevice device_;
    modbus_base link_;
};

TEST(ModbusLinkFresh, StartsClosedWithTheDefaults) {
    modbus_base link;
    EXPECT_FALSE(link.HasContext());
    EXPECT_EQ(link.ConnectResult(), 0);
    EXPECT_EQ(link.State(), LinkState::Connect);
    EXPECT_EQ(link.Port(), 50002);
    EXPECT_EQ(link.UnitNumber(), 1);
    EXPECT_EQ(link.StatusText(), "");
    EXPECT_EQ(link.Register(modbus_base::kRegisterImageSize - 1), 0);
    EXPECT_THROW(link.Register(modbus_base::kRegisterImageSize), std::out_of_range);
    // No context: calls fail instead of reaching the library.
    EXPECT_EQ(link.ReadInputRegisters(0, 1, 0), -1);
    EXPECT_EQ(link.Reconnect(), -1);
    link.Disconnect();
}

TEST_F(ModbusLink, RefusedConnectionLeavesNoContextAndDisconnectIsHarmless) {
    device_.RefuseConnections();
    EXPECT_EQ(link_.Connect(device_.Port()), -1);
    EXPECT_EQ(link_.StatusText(), "连接错误");
    EXPECT_FALSE(link_.HasContext());
    link_.Disconnect();
    link_.Disconnect();
    EXPECT_FALSE(link_.HasContext());

    // A text the library cannot make a context of.
    link_.SetAddressTexts("", "");
    EXPECT_EQ(link_.Connect(device_.Port()), -1);
    EXPECT_EQ(link_.StatusText(), "句柄创建失败");
    link_.SetAddressTexts("", std::string(300, '1'));
    EXPECT_EQ(link_.Connect(device_.Port()), -1);
    EXPECT_EQ(link_.StatusText(), "句柄创建失败");
    EXPECT_FALSE(link_.HasContext());
}

TEST_F(ModbusLink, ConnectsDisconnectsTwiceAndConnectsAgain) {
    ASSERT_EQ(link_.Connect(device_.Port()), 1);
    EXPECT_EQ(link_.StatusText(), "已连接");
    EXPECT_TRUE(link_.HasContext());
    link_.Disconnect();
    link_.Disconnect();
    EXPECT_FALSE(link_.HasContext());
    ASSERT_EQ(link_.Connect(device_.Port()), 1);
    EXPECT_EQ(link_.ReadInputRegisters(0, 1, 0), 1);
}

// The library waits with select(), which takes no descriptor of FD_SETSIZE or
// more. A program that serves many devices at once (rigset-cli's large
// fleets) holds more sockets than that: the link still connects and reads
// while they are open, and where no lower number is left it refuses the
// connection instead of handing the library one it cannot wait on.
TEST_F(ModbusLink, ConnectsWhileManySocketsAreOpenAndRefusesADescriptorSelectCannotTake) {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit raised = old;
    raised.rlim_cur = std::min<rlim_t>(old.rlim_max, 4 * FD_SETSIZE);
    if (raised.rlim_cur < 3 * FD_SETSIZE) GTEST_SKIP() << "the open-file limit is below " << 3 * FD_SETSIZE;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    {
        // As many transfers' sockets and wake events as a large fleet holds.
        std::vector<platform::UdpSocket> sockets(FD_SETSIZE);
        std::vector<std::unique_ptr<platform::WakeEvent>> wakes;
        for (auto& socket : sockets) ASSERT_TRUE(socket.Open());
        for (int i = 0; i < 64; ++i) wakes.push_back(std::make_unique<platform::WakeEvent>());
        ASSERT_EQ(link_.Connect(device_.Port()), 1);
        EXPECT_EQ(link_.ReadInputRegisters(0, 4, 0), 4);
        link_.Disconnect();
        // The device closes its side on its own thread: the number it frees
        // would otherwise turn up among the lower ones taken below.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (device_.OpenConnections() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(device_.OpenConnections(), 0);

        // Every lower number taken.
        std::vector<int> fillers;
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            fillers.push_back(fd);
            if (fd >= FD_SETSIZE) break;
        }
        EXPECT_EQ(link_.Connect(device_.Port()), -1);
        EXPECT_EQ(link_.StatusText(), "连接错误");
        EXPECT_EQ(link_.LastError(), EMFILE);
        EXPECT_FALSE(link_.HasContext());
        for (const int fd : fillers) ::close(fd);
        ASSERT_EQ(link_.Connect(device_.Port()), 1);
        EXPECT_EQ(link_.ReadInputRegisters(0, 4, 0), 4);
        link_.Disconnect();
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
}

TEST_F(ModbusLink, ReadsLandAtTheirImageEntries) {
    ASSERT_EQ(link_.Connect(device_.Port()), 1);
    EXPECT_EQ(link_.ReadInputRegisters(500, 12, modbus_base::InputEntry(500)), 12);
    EXPECT_EQ(link_.ReadRegisters(500, 12, modbus_base::HoldingEntry(500)), 12);
    for (int a = 500; a < 512; ++a) {
        EXPECT_EQ(link_.Register(a), a);
        EXPECT_EQ(link_.Register(513 + a), 20000 + a);
    }
    EXPECT_EQ(modbus_base::HoldingEntry(500), 1013);
    EXPECT_EQ(link_.Register(1012), 0) << "the entry before holding register 500 is untouched";
    EXPECT_EQ(link_.Register(512), 0) << "entry 512 is no register";

    EXPECT_EQ(link_.ReadBits(0, 16, 0), 16);
    EXPECT_EQ(link_.ReadInputBits(0, 16, 0), 16);
    for (int b = 0; b < 16; ++b) {
        EXPECT_EQ(link_.Coil(b), b % 3 == 0);
        EXPECT_EQ(link_.DiscreteInput(b), b % 2);
    }

    // Requests carry the library's TCP unit id, as the link sets none.
    const auto log = device_.Requests();
    ASSERT_FALSE(log.empty());
    for (const auto& r : log) EXPECT_EQ(r.unit, 0xFF);
}

TEST_F(ModbusLink, WritesTakeTheirValuesFromTheImage) {
    ASSERT_EQ(link_.Connect(device_.Port()), 1);
    link_.SetRegister32(modbus_base::HoldingEntry(10), 70000);
    link_.SetRegister32(modbus_base::HoldingEntry(12), -70000);
    EXPECT_EQ(link_.WriteRegisters(10, 4, modbus_base::HoldingEntry(10)), 4);
    EXPECT_EQ(device_.HoldingRegister(10), 1);
    EXPECT_EQ(device_.HoldingRegister(11), 4464);
    EXPECT_EQ(device_.HoldingRegister(12), 0xFFFE);
    EXPECT_EQ(device_.HoldingRegister(13), 0xEE90);
    EXPECT_EQ(device_.Requests().back().values, (std::vector<uint16_t>{1, 4464, 0xFFFE, 0xEE90}));

    // Read back elsewhere and composed high half first.
    EXPECT_EQ(link_.ReadRegisters(10, 4, modbus_base::HoldingEntry(300)), 4);
    EXPECT_EQ(link_.Register32(modbus_base::HoldingEntry(300)), 70000);
    EXPECT_EQ(link_.Register32(modbus_base::HoldingEntry(302)), -70000);

    const uint8_t outputs[16] = {1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    link_.StoreCoils(0, outputs);
    EXPECT_EQ(link_.WriteBits(0, 16, 0), 16);
    for (int b = 0; b < 16; ++b) EXPECT_EQ(device_.Coil(b), outputs[b] != 0) << b;

    // The command register with a count of 1, and the single writes.
    link_.SetRegister(modbus_base::HoldingEntry(499), 0);
    EXPECT_EQ(link_.WriteRegisters(499, 1, modbus_base::HoldingEntry(499)), 1);
    EXPECT_EQ(link_.WriteRegister(20, 5), 1);
    EXPECT_EQ(device_.HoldingRegister(20), 5);
    EXPECT_EQ(link_.WriteBit(3, 1), 1);
    EXPECT_TRUE(device_.Coil(3));
}

TEST_F(ModbusLink, FailuresAreMinusOneAndTransfersOutsideTheImagesNeverLeave) {
    ASSERT_EQ(link_.Connect(device_.Port()), 1);
    device_.ClearRequests();
    EXPECT_EQ(link_.ReadInputRegisters(0, 2, modbus_base::kRegisterImageSize - 1), -1);
    EXPECT_EQ(link_.ReadRegisters(0, 1, -1), -1);
    EXPECT_EQ(link_.ReadBits(0, 65, 0), -1);
    EXPECT_EQ(link_.ReadInputBits(0, 17, 0), -1);
    EXPECT_EQ(link_.WriteBits(0, 1, 64), -1);
    uint16_t small[2];
    EXPECT_EQ(link_.ReadInputRegisters(0, 3, small), -1);
    EXPECT_EQ(device_.RequestCount(), 0u);

    // The device's exception reply.
    device_.AddExceptionReply(3, 100);
    link_.SetRegister(modbus_base::HoldingEntry(100), 4321);
    const int refused = link_.ReadRegisters(100, 1, modbus_base::HoldingEntry(100));
    const int refusal = errno;
    EXPECT_EQ(refused, -1);
    EXPECT_TRUE(modbus_base::IsExceptionReply(refusal)) << "refused, the link is fine";
    EXPECT_EQ(link_.Register(modbus_base::HoldingEntry(100)), 4321) << "a failed read leaves the image";
    EXPECT_EQ(link_.ReadRegisters(101, 2, modbus_base::HoldingEntry(101)), 2);
    device_.AddExceptionReply(16, 120, 4);
    const int refusedWrite = link_.WriteRegisters(110, 20, modbus_base::HoldingEntry(110));
    const int writeRefusal = errno;
    EXPECT_EQ(refusedWrite, -1);
    EXPECT_TRUE(modbus_base::IsExceptionReply(writeRefusal));
}

TEST_F(ModbusLink, ReconnectFailsWhileTheDeviceIsDownAndSucceedsWhenItIsBack) {
    ASSERT_EQ(link_.Connect(device_.Port()), 1);
    ASSERT_TRUE(device_.WaitForAccepted(1, 30s));
    device_.PowerOff();
    const int lost = link_.ReadInputRegisters(500, 12, 500);
    const int loss = errno;
    EXPECT_EQ(lost, -1);
    EXPECT_FALSE(modbus_base::IsExceptionReply(loss)) << "a lost link is no refusal";
    EXPECT_EQ(link_.Reconnect(), -1);
    EXPECT_TRUE(link_.HasContext()) << "the context stays for the next attempt";
    EXPECT_EQ(link_.Reconnect(), -1);

    ASSERT_TRUE(device_.PowerOn());
    EXPECT_EQ(link_.Reconnect(), 0);
    EXPECT_EQ(link_.ReadInputRegisters(500, 12, 500), 12);
    EXPECT_EQ(device_.AcceptedConnections(), 2);
}

TEST_F(ModbusLink, AbortEndsACallBlockedOnASilentDeviceAtOnce) {
    ASSERT_EQ(link_.Connect(device_.Port()), 1);
    device_.SetSilent(true);
    std::atomic<int> rc{0};
    std::thread caller([&] { rc = link_.ReadInputRegisters(0, 32, 0); });
    ASSERT_TRUE(device_.WaitForRequests(1, 30s));
    const auto t0 = std::chrono::steady_clock::now();
    link_.Abort();
    caller.join();
    // The library would wait 500 ms for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 250ms);
    EXPECT_EQ(rc, -1);

    // From now on every call fails at once, without a request.
    EXPECT_TRUE(link_.Aborted());
    const auto requests = device_.RequestCount();
    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_EQ(link_.Reconnect(), -1);
    EXPECT_EQ(link_.ReadInputRegisters(0, 1, 0), -1);
    EXPECT_EQ(link_.Connect(device_.Port()), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 250ms);
    EXPECT_EQ(device_.RequestCount(), requests);
    link_.Disconnect();
}

// A device that never answers the connection request: in a private network a
// station that nobody owns leaves the connect waiting for its address.
TEST(ModbusLinkSilentHost, AbortEndsAPendingConnectAtOnce) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    modbus_base link;
    link.SetAddressTexts("00:11:22:33:44:55", "192.0.2.77");
    std::atomic<bool> started{false};
    std::atomic<int> rc{0};
    std::thread caller([&] {
        platform::NetNamespace::Scope in_host(net->Host());
        ASSERT_TRUE(in_host.Entered());
        started = true;
        rc = link.Connect(modbus_base::kDefaultPort);
    });
    while (!started) std::this_thread::sleep_for(1ms);
    // The connect is under way; the library would give up after 500 ms.
    std::this_thread::sleep_for(100ms);
    const auto t0 = std::chrono::steady_clock::now();
    link.Abort();
    caller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 150ms);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(link.StatusText(), "连接错误");
    EXPECT_FALSE(link.HasContext());
}

// A failed connection keeps the system's reason, for the caller to name after
// the window's own text; errno says it too.
TEST(ModbusLinkReasons, AFailedConnectionKeepsTheSystemsReason) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    FakeModbusDevice device(fakes::ModelRegisterMap(fakes::FakeModel::Encoder));
    {
        platform::NetNamespace::Scope in_devices(net->Devices());
        ASSERT_TRUE(device.Start("192.0.2.2", modbus_base::kDefaultPort)) << device.ErrorText();
    }
    device.RefuseConnections();
    platform::NetNamespace::Scope in_host(net->Host());
    ASSERT_TRUE(in_host.Entered());
    struct Case {
        const char* what;
        const char* ip;
        int error;
        const char* text;
    };
    const Case cases[] = {
        {"nothing listens", "192.0.2.2", ECONNREFUSED, "Connection refused"},
        {"nothing answers", "192.0.2.77", ETIMEDOUT, "Connection timed out"},
        {"no route", "198.51.100.7", ENETUNREACH, "Network is unreachable"},
    };
    modbus_base link;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.SetAddressTexts("00:11:22:33:44:55", c.ip);
        EXPECT_EQ(link.Connect(modbus_base::kDefaultPort), -1);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(link.StatusText(), "连接错误");
        EXPECT_EQ(link.LastError(), c.error);
        EXPECT_EQ(modbus_base::ErrorText(link.LastError()), c.text);
    }

    // A connection made clears it; a probe that has no answer sets it.
    ASSERT_TRUE(device.AcceptConnections());
    link.SetAddressTexts("00:11:22:33:44:55", "192.0.2.2");
    ASSERT_EQ(link.Connect(modbus_base::kDefaultPort), 1);
    EXPECT_EQ(link.LastError(), 0);
    device.SetSilent(true);
    EXPECT_EQ(link.ReadInputRegisters(0, 1, modbus_base::InputEntry(0)), -1);
    EXPECT_EQ(link.LastError(), ETIMEDOUT);
    device.SetSilent(false);
    EXPECT_EQ(link.Reconnect(), 0);
    EXPECT_EQ(link.LastError(), 0);
    link.Disconnect();
}

// The library's response time-out, and how long an attempt may take at most
// on a loaded machine.
constexpr auto kResponseTimeOut = 500ms;
constexpr auto kLinkAttemptLimit = kResponseTimeOut + 400ms;

// One attempt: connect (from scratch or on the existing context) and the
// probe; its result and how long it took.
struct Attempt {
    int result;
    std::chrono::milliseconds took;
};
Attempt TryOnce(modbus_base& link, bool reconnect, int port = modbus_base::kDefaultPort) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool connected = reconnect ? link.Reconnect() == 0 : link.Connect(port) == 1;
    const int result = connected ? link.ReadInputRegisters(0, 1, modbus_base::InputEntry(0)) : -1;
    return {result, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)};
}

TEST_F(ModbusLink, AnAttemptEndsWithinTheResponseTimeOutWhenTheAnswerTrickles) {
    // One byte every 150 ms: the probe's eleven bytes would take 1.5 s, each
    // gap within the library's time-out between bytes.
    device_.SetAnswerPieces(1, 150ms);
    for (const bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "reconnect" : "connect");
        const Attempt a = TryOnce(link_, reconnect, device_.Port());
        EXPECT_EQ(a.result, -1);
        EXPECT_LT(a.took, kLinkAttemptLimit);
    }

    // Once the probe has been answered, polling has the library's time-outs
    // again: the same slow answer is read whole.
    device_.SetAnswerPieces(0, 0ms);
    ASSERT_EQ(TryOnce(link_, true).result, 1);
    device_.SetAnswerPieces(1, 100ms);
    EXPECT_EQ(link_.ReadInputRegisters(500, 1, modbus_base::InputEntry(500)), 1);
    EXPECT_EQ(link_.Register(500), 500);
}

TEST_F(ModbusLink, AProbeSentLateStillGetsTheWholeTimeOutForItsAnswer) {
    // The caller's thread is kept from the probe for longer than the
    // response time-out after the connection (a busy computer, whose threads
    // wait for a core): the device, which answers at once, is not blamed
    // for that time.
    ASSERT_EQ(link_.Connect(device_.Port()), 1) << link_.StatusText();
    std::this_thread::sleep_for(kResponseTimeOut + 200ms);
    EXPECT_EQ(link_.ReadInputRegisters(0, 1, modbus_base::InputEntry(0)), 1) << std::strerror(errno);
    EXPECT_EQ(link_.Register(0), 0);
}

// The device across a veth pair whose link answers no ARP request until the
// test lets it: the host's connection request waits in the host's neighbour
// queue and goes out, to be answered at once, the moment the device's link
// answers. The host asks again every 20 ms for five seconds.
std::unique_ptr<netns_fixture::VethPair> HeldArpPair(std::string* error) {
    auto net = netns_fixture::VethPair::Create(error);
    if (!net) return net;
    if (net->Host().RunProgram({"ip", "ntable", "change", "name", "arp_cache", "dev", "rig0", "retrans", "20",
                                "mcast_probes", "250"}) != 0 ||
        net->Devices().RunProgram({"ip", "link", "set", "dev0", "arp", "off"}) != 0) {
        *error = "cannot hold the device's ARP answers";
        return nullptr;
    }
    return net;
}

void AnswerArp(const netns_fixture::VethPair& net) {
    network_breakers::Ip(net.Devices(), {"link", "set", "dev0", "arp", "on"});
}

// Whether the process waits in poll(), where the link waits for its
// connection.
bool WaitsInPoll(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(in >> number)) return false;  // "running"
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

// What a link in a process of its own reported: Connect's result, the
// probe's, and errno after the last of them.
struct ChildAttempt {
    int connected = 0;
    int probe = 0;
    int error = 0;
};

TEST(ModbusLinkBusyComputer, TheWaitForACoreAfterTheHandshakeIsNotChargedToTheDevice) {
    // The link runs in a process of its own, stopped while it waits for its
    // connection and kept stopped after the kernel completed the handshake,
    // for longer than the response time-out: as a busy computer keeps the
    // thread woken by the device's answer waiting for a core. The device
    // answered the connection at once and answers the probe at once.
    RIGSET_NETNS_OR_SKIP(net, HeldArpPair);
    FakeModbusDevice device(fakes::ModelRegisterMap(fakes::FakeModel::Encoder));
    {
        platform::NetNamespace::Scope in_devices(net->Devices());
        ASSERT_TRUE(device.Start("192.0.2.2", modbus_base::kDefaultPort)) << device.ErrorText();
    }
    // Long enough that a busy test machine stops the link well within it.
    constexpr auto kTimeOut = 2000ms;
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    pid_t pid = -1;
    {
        platform::NetNamespace::Scope in_host(net->Host());
        ASSERT_TRUE(in_host.Entered());
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(report[0]);
            modbus_base link;
            link.SetAddressTexts("00:11:22:33:44:55", "192.0.2.2");
            link.SetResponseTimeout(kTimeOut);
            ChildAttempt a;
            a.connected = link.Connect(modbus_base::kDefaultPort);
            if (a.connected == 1) a.probe = link.ReadInputRegisters(0, 1, modbus_base::InputEntry(0));
            a.error = errno;
            (void)!::write(report[1], &a, sizeof a);
            ::_exit(0);
        }
    }
    ::close(report[1]);
    // A child that a failed check leaves behind is ended.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{pid};

    // Stopped inside the connection's wait, its request already queued.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!WaitsInPoll(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    const bool in_poll = WaitsInPoll(pid);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(in_poll) << "the link never waited for its connection";

    AnswerArp(*net);
    EXPECT_TRUE(device.WaitForAccepted(1, 30s)) << "the handshake did not complete";
    std::this_thread::sleep_for(kTimeOut + 300ms);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);

    ChildAttempt a;
    pollfd readable{report[0], POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 30000), 1);
    ASSERT_EQ(::read(report[0], &a, sizeof a), static_cast<ssize_t>(sizeof a));
    ::close(report[0]);
    EXPECT_EQ(a.connected, 1);
    EXPECT_EQ(a.probe, 1) << std::strerror(a.error);
}

TEST(ModbusLinkBusyComputer, AHandshakeAnsweredLateLeavesTheProbeOnlyWhatIsLeft) {
    // The device's link answers the connection 700 ms into a 1 s time-out,
    // then the device keeps silent: the attempt still ends within the
    // time-out.
    RIGSET_NETNS_OR_SKIP(net, HeldArpPair);
    FakeModbusDevice device(fakes::ModelRegisterMap(fakes::FakeModel::Encoder));
    {
        platform::NetNamespace::Scope in_devices(net->Devices());
        ASSERT_TRUE(device.Start("192.0.2.2", modbus_base::kDefaultPort)) << device.ErrorText();
    }
    device.SetSilent(true);
    modbus_base link;
    link.SetAddressTexts("00:11:22:33:44:55", "192.0.2.2");
    link.SetResponseTimeout(1000ms);
    std::atomic<bool> started{false};
    Attempt a{};
    std::thread caller([&] {
        platform::NetNamespace::Scope in_host(net->Host());
        ASSERT_TRUE(in_host.Entered());
        started = true;
        a = TryOnce(link, false);
    });
    while (!started) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(700ms);
    AnswerArp(*net);
    caller.join();
    EXPECT_TRUE(device.WaitForAccepted(1, 30s)) << "the handshake did not complete";
    EXPECT_EQ(a.result, -1);
    EXPECT_LT(a.took, 1000ms + 400ms);
}

// The device on the far side of a veth pair; each case breaks the network in
// its own way while the link is connected, then the link tries again.
TEST(ModbusLinkNetwork, EveryAttemptEndsWithinTheResponseTimeOutWhateverTheNetworkDoes) {
    for (const auto& [what, breaks] : network_breakers::All()) {
        SCOPED_TRACE(what);
        RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
        FakeModbusDevice device(fakes::ModelRegisterMap(fakes::FakeModel::Encoder));
        {
            platform::NetNamespace::Scope in_devices(net->Devices());
            ASSERT_TRUE(device.Start("192.0.2.2", modbus_base::kDefaultPort)) << device.ErrorText();
        }
        platform::NetNamespace::Scope in_host(net->Host());
        ASSERT_TRUE(in_host.Entered());
        modbus_base link;
        link.SetAddressTexts("00:11:22:33:44:55", "192.0.2.2");
        ASSERT_EQ(TryOnce(link, false).result, 1);

        breaks(*net, device);
        EXPECT_EQ(link.ReadInputRegisters(500, 12, modbus_base::InputEntry(500)), -1);
        for (int n = 1; n <= 3; ++n) {
            const Attempt a = TryOnce(link, true);
            EXPECT_EQ(a.result, -1) << n;
            EXPECT_LT(a.took, kLinkAttemptLimit) << n;
        }
        link.Disconnect();
        const Attempt fresh = TryOnce(link, false);
        EXPECT_EQ(fresh.result, -1);
        EXPECT_LT(fresh.took, kLinkAttemptLimit);
    }
}

TEST_F(ModbusLink, AWindowClosesWhileItsThreadPollsAndReconnects) {
    // The closing order of a window: stop the thread, abort the link so that a
    // blocked call returns, join, then disconnect.
    ASSERT_EQ(link_.Connect(device_.Port()), 1);
    std::atomic<int> cycles{0};
    platform::Worker worker;
    worker.Start([&](platform::StopToken stop) {
        while (!stop.stop_requested()) {
            if (link_.ReadInputRegisters(500, 12, 500) == -1) {
                link_.Reconnect();
                platform::SleepFor(stop, 10ms);
            }
            ++cycles;
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (cycles < 20 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_GE(cycles, 20);
    device_.SetSilent(true);
    ASSERT_TRUE(device_.WaitForRequests(device_.RequestCount() + 1, 30s));
    const auto t0 = std::chrono::steady_clock::now();
    worker.RequestStop();
    link_.Abort();
    worker.Join();
    link_.Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 250ms);
    EXPECT_FALSE(link_.HasContext());
}

}  // namespace
