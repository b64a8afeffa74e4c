#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "discovery/ssdp_constants.h"
#include "discovery/ssdp_socket.h"
#include "platform/capabilities.h"
#include "tests/fakes/netns/netns_gtest.h"

namespace {

using platform::Ipv4;
using platform::ParseIpv4;
using ssdp::FieldText;

const Ipv4 kGroup = *ParseIpv4(ssdp::kDiscoveryGroup);
const std::uint16_t kPort = ssdp::kDiscoveryPort;

std::string Describe(const ssdp::InterfaceList& list) {
    std::string s;
    for (const ssdp::NetworkInterface& i : list) s += i.Name() + " " + i.AddressText() + "/" + i.MaskText() + "; ";
    return s;
}

// Sends bytes from the device end of the veth pair.
void SendFromDevice(const netns_fixture::VethPair& net, const std::string& bytes, Ipv4 to) {
    net.Devices().Run([&] {
        platform::UdpSocket s;
        ASSERT_TRUE(s.Open());
        ASSERT_TRUE(s.SetMulticastInterface(net.DeviceAddress()));
        ASSERT_TRUE(s.SendTo(bytes.data(), bytes.size(), to, kPort)) << platform::ErrorNumberText(s.LastError());
    });
}

// Waits for one datagram on the listener and receives it.
std::pair<bool, ssdp::Message> ReceiveOne(ssdp::MulticastSocket& listener) {
    if (listener.WaitReadable(1000) != platform::UdpSocket::Wait::kReady) return {false, ssdp::Message()};
    return listener.Receive();
}

std::string Padded(std::size_t size) {
    std::string head = "HTTP/1.1 200 OK\r\nMAC:aa\r\nX:";
    return head + std::string(size - head.size() - 4, 'p') + "\r\n\r\n";
}

TEST(NetworkInterfaces, LoopbackFirstThenKernelOrder) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    platform::NetNamespace::Scope in_host(net->Host());
    ASSERT_TRUE(in_host.Entered());

    ssdp::InterfaceList list;
    EXPECT_TRUE(ssdp::UpdateNetworkInterfaces(list));
    EXPECT_EQ(Describe(list), "localhost 127.0.0.1/255.0.0.0; rig0 192.0.2.1/255.255.255.0; ");
    EXPECT_EQ(list[1].Address(), net->HostAddress());
    EXPECT_EQ(list[1].Mask(), *ParseIpv4("255.255.255.0"));
    EXPECT_FALSE(ssdp::UpdateNetworkInterfaces(list));

    std::string error;
    ASSERT_TRUE(net->AddHostAddress("192.0.2.7/24", &error)) << error;
    EXPECT_TRUE(ssdp::UpdateNetworkInterfaces(list));
    EXPECT_EQ(Describe(list),
              "localhost 127.0.0.1/255.0.0.0; rig0 192.0.2.1/255.255.255.0; rig0 192.0.2.7/255.255.255.0; ");

    // An interface without an IPv4 address lists 0.0.0.0.
    ASSERT_TRUE(net->Host().AddVethPair("spare0", net->Host(), "spare1", &error)) << error;
    EXPECT_TRUE(ssdp::UpdateNetworkInterfaces(list));
    EXPECT_EQ(list.size(), 5u) << Describe(list);
    EXPECT_EQ(list[3].AddressText(), "0.0.0.0");
    EXPECT_EQ(list[4].AddressText(), "0.0.0.0");
}

TEST(NetworkInterface, ConversionsAndEquality) {
    ssdp::NetworkInterface a("eth", "10.1.2.3", "255.255.0.0");
    EXPECT_EQ(a.Address(), *ParseIpv4("10.1.2.3"));
    ssdp::NetworkInterface bad("eth", "not an address", "255.255.0.0");
    EXPECT_EQ(bad.Address(), 0xFFFFFFFFu);
    ssdp::NetworkInterface b("eth", *ParseIpv4("10.1.2.3"), *ParseIpv4("255.255.0.0"));
    EXPECT_EQ(b.AddressText(), "10.1.2.3");
    EXPECT_EQ(b.MaskText(), "255.255.0.0");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == ssdp::NetworkInterface("eth1", "10.1.2.3", "255.255.0.0"));
}

TEST(SocketLayer, ErrorTextAndVersion) {
    EXPECT_EQ(ssdp::SocketErrorText(2), "No such file or directory (2)");
    auto v = ssdp::GetOsVersion();
    EXPECT_EQ(v.first, "Windows");
    EXPECT_TRUE(std::regex_match(v.second, std::regex("[0-9]+\\.[0-9]+"))) << v.second;
    EXPECT_NO_THROW(ssdp::EnsureWinsock());
}

TEST(MulticastSocket, RefusedListeners) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    platform::NetNamespace::Scope in_host(net->Host());
    ssdp::MulticastSocket s;
    EXPECT_EQ(s.OpenListener(kGroup, 0, net->HostAddress()), -1);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Port(), 0);
    // No interface holds the address.
    EXPECT_EQ(s.OpenListener(kGroup, kPort, *ParseIpv4("192.0.2.99")), -1);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_NE(s.LastError(), 0);
    EXPECT_THROW(s.Receive(), std::runtime_error);
}

TEST(MulticastSocket, ReceivesOnlyWholeDatagramsFromItsAdapter) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    platform::NetNamespace::Scope in_host(net->Host());
    ssdp::MulticastSocket listener;
    ASSERT_EQ(listener.OpenListener(kGroup, kPort, net->HostAddress()), 0);
    EXPECT_EQ(listener.GroupAddress(), kGroup);
    EXPECT_EQ(listener.Port(), kPort);

    SendFromDevice(*net, Padded(2047), kGroup);
    auto got = ReceiveOne(listener);
    EXPECT_TRUE(got.first);
    EXPECT_EQ(FieldText(got.second.mac), "aa");
    Ipv4 local = 0;
    std::memcpy(&local, got.second.local_address, 4);
    EXPECT_EQ(local, net->HostAddress());
    EXPECT_GT(got.second.receive_time, 0);

    SendFromDevice(*net, Padded(2048), kGroup);
    EXPECT_FALSE(ReceiveOne(listener).first);
    SendFromDevice(*net, Padded(3000), kGroup);
    EXPECT_FALSE(ReceiveOne(listener).first);
    SendFromDevice(*net, "not a message", kGroup);
    EXPECT_FALSE(ReceiveOne(listener).first);

    // Unicast to the adapter's address arrives on the adapter and counts...
    SendFromDevice(*net, "HTTP/1.1 200 OK\r\nMAC:bb\r\n", net->HostAddress());
    got = ReceiveOne(listener);
    EXPECT_TRUE(got.first);
    EXPECT_EQ(FieldText(got.second.mac), "bb");
    // ...while a datagram that arrives on another interface does not.
    platform::UdpSocket local_sender;
    ASSERT_TRUE(local_sender.Open());
    std::string text = "HTTP/1.1 200 OK\r\nMAC:cc\r\n";
    ASSERT_TRUE(local_sender.SendTo(text.data(), text.size(), *ParseIpv4("127.0.0.1"), kPort));
    got = ReceiveOne(listener);
    EXPECT_FALSE(got.first);
    EXPECT_EQ(FieldText(got.second.mac), "");
}

// Sends `count` answers of about 350 bytes back to back from the device end,
// as fast as the link takes them.
void BurstFromDevice(const netns_fixture::VethPair& net, int count, Ipv4 to) {
    net.Devices().Run([&] {
        platform::UdpSocket s;
        ASSERT_TRUE(s.Open());
        ASSERT_TRUE(s.SetMulticastInterface(net.DeviceAddress()));
        for (int i = 0; i < count; ++i) {
            const std::string answer = "HTTP/1.1 200 OK\r\nMAC:02:00:00:00:" + std::to_string(i) +
                                       "\r\nFLAG:1\r\nX:" + std::string(300, 'p') + "\r\n\r\n";
            ASSERT_TRUE(s.SendTo(answer.data(), answer.size(), to, kPort)) << i;
        }
    });
}

// Reads what waits until nothing more comes for a while.
std::size_t ReadEverything(ssdp::MulticastSocket& listener) {
    std::deque<std::string> taken;
    std::size_t read = 0;
    while (listener.WaitReadable(500) == platform::UdpSocket::Wait::kReady) read += listener.ReceiveWaiting(taken);
    EXPECT_EQ(taken.size(), read);
    for (const std::string& datagram : taken) EXPECT_TRUE(listener.Parse(datagram).first);
    return read;
}

// A burst of a thousand answers that nobody reads while it arrives waits
// whole in the listener's buffer; a burst beyond any buffer is counted: what
// was not read was dropped, and the count says how many.
TEST(MulticastSocket, HoldsABurstOfAThousandAnswersAndCountsWhatItDrops) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    platform::NetNamespace::Scope in_host(net->Host());
    ssdp::MulticastSocket listener;
    ASSERT_EQ(listener.OpenListener(kGroup, kPort, net->HostAddress()), 0);
    EXPECT_EQ(listener.Dropped(), 0);

    BurstFromDevice(*net, ssdp::MulticastSocket::kAnswerBurst, kGroup);
    EXPECT_EQ(ReadEverything(listener), static_cast<std::size_t>(ssdp::MulticastSocket::kAnswerBurst));
    EXPECT_EQ(listener.Dropped(), 0);

    constexpr int kFlood = 20000;
    BurstFromDevice(*net, kFlood, kGroup);
    const std::size_t read = ReadEverything(listener);
    const long dropped = listener.Dropped();
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(static_cast<long>(read) + dropped, kFlood);
}

// Asked for more than the system's ceiling, a process without CAP_NET_ADMIN
// gets the ceiling and the listener says it was capped; one that holds the
// right gets what it asked for.
TEST(MulticastSocket, ReadsBackAReceiveBufferThatTheSystemCapped) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    long ceiling = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> ceiling;
    ASSERT_GT(ceiling, 0);
    const int asked = static_cast<int>(ceiling) + 1024 * 1024;
    const bool root_rights = (platform::ReadCapabilities().effective >> 12 & 1) != 0;  // CAP_NET_ADMIN
    if (root_rights) {
        platform::NetNamespace::Scope in_host(net->Host());
        ssdp::MulticastSocket listener;
        ASSERT_EQ(listener.OpenListener(kGroup, kPort, net->HostAddress(), asked), 0);
        EXPECT_FALSE(listener.ReceiveBufferCapped());
        EXPECT_EQ(listener.ReceiveBufferBytes(), 2 * asked);
    }
    // Capabilities belong to a thread: this one gives them all up.
    std::thread([&] {
        platform::NetNamespace::Scope in_host(net->Host());
        ASSERT_TRUE(in_host.Entered());
        ASSERT_TRUE(platform::KeepOnlyNetRights({}));
        ssdp::MulticastSocket listener;
        ASSERT_EQ(listener.OpenListener(kGroup, kPort, net->HostAddress(), asked), 0);
        EXPECT_TRUE(listener.ReceiveBufferCapped());
        EXPECT_EQ(listener.ReceiveBufferBytes(), 2 * ceiling);
        EXPECT_EQ(listener.ReceiveBufferWanted(), 2 * asked);
    }).join();
}

TEST(MulticastSocket, SendFromReachesTheGroup) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    ssdp::MulticastSocket device_listener;
    net->Devices().Run([&] { ASSERT_EQ(device_listener.OpenListener(kGroup, kPort, net->DeviceAddress()), 0); });

    platform::NetNamespace::Scope in_host(net->Host());
    ssdp::MulticastSocket sender;
    ASSERT_EQ(sender.OpenListener(kGroup, kPort, net->HostAddress()), 0);
    sender.SendFrom("NK-SEARCH * HTTP/1.1\r\nST:x\r\n\r\n", net->HostAddress(), kPort);
    auto got = ReceiveOne(device_listener);
    EXPECT_TRUE(got.first);
    EXPECT_EQ(FieldText(got.second.method), "NK-SEARCH");
    EXPECT_EQ(FieldText(got.second.search_target), "x");
}

// A text sent to one station's address reaches that address and not the
// group: a socket bound to the device's own address gets no group datagram,
// so the first one it reads is the one sent to it, after one to the group.
TEST(MulticastSocket, SendFromToReachesOneAddress) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    ssdp::MulticastSocket group_listener;
    platform::UdpSocket station;
    net->Devices().Run([&] {
        ASSERT_EQ(group_listener.OpenListener(kGroup, kPort, net->DeviceAddress()), 0);
        ASSERT_TRUE(station.Open());
        ASSERT_TRUE(station.SetReuseAddress());
        ASSERT_TRUE(station.Bind(net->DeviceAddress(), kPort)) << platform::ErrorNumberText(station.LastError());
    });

    platform::NetNamespace::Scope in_host(net->Host());
    ssdp::MulticastSocket sender;
    ASSERT_EQ(sender.OpenListener(kGroup, kPort, net->HostAddress()), 0);
    sender.SendFrom("NK-SEARCH * HTTP/1.1\r\nST:group\r\n\r\n", net->HostAddress(), kPort);
    sender.SendFromTo("NK-SEARCH * HTTP/1.1\r\nST:one\r\n\r\n", net->HostAddress(), net->DeviceAddress(), kPort);

    auto got = ReceiveOne(group_listener);
    ASSERT_TRUE(got.first);
    EXPECT_EQ(FieldText(got.second.search_target), "group");

    ASSERT_EQ(station.WaitReadable(10000), platform::UdpSocket::Wait::kReady);
    char buffer[256];
    const platform::UdpSocket::Datagram d = station.ReceiveFrom(buffer, sizeof buffer);
    ASSERT_GT(d.bytes, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(d.bytes)), "NK-SEARCH * HTTP/1.1\r\nST:one\r\n\r\n");
    EXPECT_EQ(d.sender, net->HostAddress());
}

TEST(MulticastSocket, SendFromToFailures) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    platform::NetNamespace::Scope in_host(net->Host());
    ssdp::MulticastSocket s;
    ASSERT_EQ(s.OpenListener(kGroup, kPort, net->HostAddress()), 0);
    auto error = [&](const std::string& data, Ipv4 to) -> std::string {
        try {
            s.SendFromTo(data, net->HostAddress(), to, kPort);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(error("", net->DeviceAddress()), "invalid data size");
    // 0.0.0.0 would reach this host itself.
    EXPECT_EQ(error("x", 0), "invalid state of multicast port");
    // Broadcast needs a permission the socket does not ask for.
    const std::string refused = error("x", *ParseIpv4("255.255.255.255"));
    EXPECT_NE(refused.find("255.255.255.255:1901"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Permission denied"), std::string::npos) << refused;
    s.Close();
    EXPECT_EQ(error("x", net->DeviceAddress()), "invalid state of multicast port");
}

TEST(MulticastSocket, SendFailures) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    platform::NetNamespace::Scope in_host(net->Host());
    ssdp::MulticastSocket s;
    ASSERT_EQ(s.OpenListener(kGroup, kPort, net->HostAddress()), 0);
    auto error = [&](const char* data, Ipv4 from) -> std::string {
        try {
            s.SendFrom(data, from, kPort);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(error(nullptr, net->HostAddress()), "invalid data");
    EXPECT_EQ(error("", net->HostAddress()), "invalid data size");
    EXPECT_EQ(error("x", *ParseIpv4("192.0.2.99")),
              "bind to address 192.0.2.99 failed, errno =  Cannot assign requested address (99)");
    // No route leads anywhere from the wildcard address in this namespace.
    EXPECT_EQ(error("x", 0),
              "sendto 0.0.0.0:1901 for multicast address 239.255.255.250:1901 failed, errno = Network is "
              "unreachable (101)");
    // A closed record has no group to send to.
    s.Close();
    EXPECT_EQ(error("x", net->HostAddress()), "invalid state of multicast port");
}

}  // namespace
