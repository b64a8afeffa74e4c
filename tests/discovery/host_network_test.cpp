// The PC's side of the network set-up, in private namespaces: the adapter
// table, secondary addresses, ARP probes, the neighbour-table check and the
// neighbour-entry update.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "discovery/adapter_table.h"
#include "discovery/arp_check.h"
#include "platform/arp_probe.h"
#include "platform/ipv4_interfaces.h"
#include "platform/net_helper_protocol.h"
#include "platform/neighbours.h"
#include "platform/packet_socket.h"
#include "tests/fakes/arp/fake_arp_stations.h"
#include "tests/fakes/netns/netns_gtest.h"

namespace {

using platform::Ipv4;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

Ipv4 HostIp(const char* text) { return *platform::ParseIpv4(text); }

class HostNetworkTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        RIGSET_NETNS_REQUIRE(net_, error);
    }

    // Runs fn in the host namespace on this thread.
    template <class F>
    void InHost(F&& fn) {
        platform::NetNamespace::Scope scope(net_->Host());
        ASSERT_TRUE(scope.Entered());
        fn();
    }

    int HostLinkIndex() {
        int index = 0;
        InHost([&] {
            std::vector<platform::Ipv4Link> links;
            ASSERT_EQ(platform::ListIpv4Links(links), 0);
            for (const auto& l : links) {
                if (l.name == netns_fixture::kHostLink) index = l.index;
            }
        });
        return index;
    }

    platform::ArpProbeResult Probe(const char* target, milliseconds timeout = milliseconds(300),
                                   platform::StopToken stop = {}) {
        platform::ArpProbeRequest r;
        r.interface_index = HostLinkIndex();
        r.source = net_->HostAddress();
        r.target = HostIp(target);
        r.timeout = timeout;
        platform::ArpProbeResult result;
        InHost([&] { result = platform::SendArpProbe(r, stop); });
        return result;
    }

    std::unique_ptr<netns_fixture::VethPair> net_;
};

TEST_F(HostNetworkTest, AdaptersInKernelOrderWithTheirLastAddressAndNoLoopback) {
    std::string error;
    ASSERT_TRUE(net_->AddHostAddress("192.0.2.7/24", &error)) << error;
    ASSERT_TRUE(net_->Host().AddVethPair("spare0", net_->Host(), "spare1", &error)) << error;

    std::vector<hostnet::AdapterRecord> records;
    InHost([&] { ASSERT_EQ(hostnet::ReadAdapters(records), 0); });
    ASSERT_EQ(records.size(), 3u);  // rig0, spare1, spare0 (loopback left out)
    const hostnet::AdapterRecord& rig = records[0];
    EXPECT_EQ(rig.friendly_name, "rig0");
    EXPECT_EQ(rig.interface_index, HostLinkIndex());
    ASSERT_EQ(rig.address_count, 2);
    EXPECT_EQ(rig.addresses[0], HostIp("192.0.2.1"));
    EXPECT_EQ(rig.addresses[1], HostIp("192.0.2.7"));
    EXPECT_EQ(rig.address_texts[0], "");
    EXPECT_EQ(rig.address_texts[1], "192.0.2.7");
    EXPECT_EQ(rig.description, "veth");  // no alias: the driver's name
    EXPECT_EQ(rig.ComboLine(), "192.0.2.7 | veth");
    EXPECT_EQ(rig.LastAddress(), HostIp("192.0.2.7"));
    EXPECT_LT(records[0].interface_index, records[1].interface_index);
    EXPECT_LT(records[1].interface_index, records[2].interface_index);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(records[i].address_count, 0);
        EXPECT_EQ(records[i].LastAddress(), std::nullopt);
        EXPECT_EQ(records[i].ComboLine(), " | veth");
    }

    ASSERT_EQ(net_->Host().RunProgram({"ip", "link", "set", "rig0", "alias", "Lab port"}), 0);
    InHost([&] { ASSERT_EQ(hostnet::ReadAdapters(records), 0); });
    EXPECT_EQ(records[0].description, "Lab port");
}

// The list takes the kinds of adapter the network helper adds an address
// to: a bridge, a tap and a macvlan interface are left out.
TEST_F(HostNetworkTest, TheAdapterListLeavesOutKindsItDoesNotOffer) {
    std::string error;
    ASSERT_TRUE(net_->Host().AddVethPair("spare0", net_->Host(), "spare1", &error)) << error;
    ASSERT_EQ(net_->Host().RunProgram({"ip", "link", "add", "br7", "type", "bridge"}), 0);
    ASSERT_EQ(net_->Host().RunProgram({"ip", "tuntap", "add", "dev", "tap7", "mode", "tap"}), 0);
    ASSERT_EQ(net_->Host().RunProgram({"ip", "link", "add", "mv7", "link", "spare0", "type", "macvlan"}), 0);
    std::vector<hostnet::AdapterRecord> records;
    InHost([&] { ASSERT_EQ(hostnet::ReadAdapters(records), 0); });
    std::vector<std::string> names;
    for (const hostnet::AdapterRecord& r : records) names.push_back(r.friendly_name);
    EXPECT_EQ(names, (std::vector<std::string>{"rig0", "spare1", "spare0"}));
}

TEST_F(HostNetworkTest, SecondaryAddressIsAppendedOnlyOnceTheKernelHasIt) {
    hostnet::AdapterTable table;
    InHost([&] {
        std::vector<hostnet::AdapterRecord> records;
        ASSERT_EQ(hostnet::ReadAdapters(records), 0);
        table.Assign(records);
        EXPECT_EQ(hostnet::AddSecondaryAddress(table, 0, HostIp("172.31.100.1")), 0);
        // The same address again: the helper's refusal, nothing appended.
        EXPECT_EQ(hostnet::AddSecondaryAddress(table, 0, HostIp("172.31.100.1")),
                  platform::net_helper::kRefusedErrorBase + platform::net_helper::kAddressHeld);
        EXPECT_EQ(hostnet::AddSecondaryAddress(table, 4, HostIp("172.31.100.9")), EINVAL);

        std::vector<platform::Ipv4Link> links;
        ASSERT_EQ(platform::ListIpv4Links(links), 0);
        bool found = false;
        for (const auto& l : links) {
            for (const auto& a : l.addresses) {
                if (a.address != HostIp("172.31.100.1")) continue;
                found = true;
                EXPECT_EQ(l.name, "rig0");
                EXPECT_EQ(a.prefix_length, 24);
                EXPECT_EQ(a.broadcast, HostIp("172.31.100.255"));
            }
        }
        EXPECT_TRUE(found);
    });
    auto rig = table.Record(0);
    ASSERT_TRUE(rig);
    ASSERT_EQ(rig->address_count, 2);
    EXPECT_EQ(rig->LastAddress(), HostIp("172.31.100.1"));
    EXPECT_EQ(rig->address_texts[1], "");  // an added address gets no text
    // The list's line stays the adapter's own address when the list is made
    // again from the record.
    EXPECT_EQ(rig->ComboLine(), "192.0.2.1 | veth");

    // The new address reaches a device in that network.
    std::string error;
    ASSERT_TRUE(net_->AddDeviceAddress("172.31.100.2/24", &error)) << error;
    platform::ArpProbeRequest r;
    r.interface_index = rig->interface_index;
    r.source = *rig->LastAddress();
    r.target = HostIp("172.31.100.2");
    r.timeout = milliseconds(1000);
    InHost([&] { EXPECT_EQ(platform::SendArpProbe(r).code, platform::kArpAnswered); });
}

TEST_F(HostNetworkTest, FullAdapterRecordRefusesBeforeTheKernelIsAsked) {
    hostnet::AdapterTable table;
    hostnet::AdapterRecord full;
    full.interface_index = HostLinkIndex();
    full.address_count = hostnet::kMaxAdapterAddresses;
    table.Assign({full});
    InHost([&] { EXPECT_EQ(hostnet::AddSecondaryAddress(table, 0, HostIp("172.31.100.1")), ENOSPC); });
    InHost([&] { EXPECT_EQ(platform::InterfaceIndexOfAddress(HostIp("172.31.100.1")), 0); });
}

TEST_F(HostNetworkTest, ArpProbeAnsweredUnansweredAndFailed) {
    platform::ArpProbeResult answered = Probe("192.0.2.2");
    EXPECT_EQ(answered.code, platform::kArpAnswered);
    ASSERT_EQ(answered.answers.size(), 1u);
    EXPECT_NE(answered.answers[0], platform::MacAddress{});

    const auto start = Clock::now();
    platform::ArpProbeResult silent = Probe("192.0.2.77", milliseconds(300));
    const auto waited = Clock::now() - start;
    EXPECT_EQ(silent.code, platform::kArpNoAnswer);
    EXPECT_TRUE(silent.answers.empty());
    EXPECT_GE(waited, milliseconds(300));
    EXPECT_LT(waited, milliseconds(1500));

    platform::ArpProbeRequest bad;
    bad.target = HostIp("192.0.2.2");
    InHost([&] { EXPECT_EQ(platform::SendArpProbe(bad).code, ENODEV); });
    bad.interface_index = 999999;
    InHost([&] {
        const int code = platform::SendArpProbe(bad).code;
        EXPECT_NE(code, platform::kArpAnswered);
        EXPECT_NE(code, platform::kArpNoAnswer);
    });

    // A stop ends a long wait at once.
    platform::StopSource source;
    std::thread stopper([&] {
        std::this_thread::sleep_for(milliseconds(100));
        source.request_stop();
    });
    const auto t0 = Clock::now();
    EXPECT_EQ(Probe("192.0.2.77", milliseconds(10000), source.get_token()).code, ECANCELED);
    EXPECT_LT(Clock::now() - t0, milliseconds(2000));
    stopper.join();
}

// The probe's socket, filtered to ARP about one address, never queues a
// packet about another; an unfiltered one sees both. A station sends a
// request about other addresses first, then one whose sender is the
// address: on the veth link they arrive in that order.
TEST_F(HostNetworkTest, TheProbesSocketReceivesOnlyArpAboutItsAddress) {
    const int index = HostLinkIndex();
    platform::PacketSocket filtered;
    platform::PacketSocket all;
    InHost([&] {
        ASSERT_EQ(filtered.OpenArp(index, HostIp("192.0.2.2")), 0);
        ASSERT_EQ(all.OpenArp(index), 0);
    });
    platform::PacketSocket station;
    {
        platform::NetNamespace::Scope scope(net_->Devices());
        ASSERT_TRUE(scope.Entered());
        ASSERT_EQ(station.OpenArp(platform::InterfaceIndexOfAddress(net_->DeviceAddress())), 0);
    }
    const auto other = platform::BuildArpRequest(station.OwnAddress(), HostIp("192.0.2.50"), HostIp("192.0.2.99"));
    const auto about = platform::BuildArpRequest(station.OwnAddress(), HostIp("192.0.2.2"), HostIp("192.0.2.2"));
    ASSERT_EQ(station.Send(other.data(), other.size(), platform::kBroadcastMac), 0);
    ASSERT_EQ(station.Send(about.data(), about.size(), platform::kBroadcastMac), 0);

    // Every packet each socket receives until the station's second one.
    const auto received = [&](platform::PacketSocket& socket) {
        std::vector<platform::ArpPacket> packets;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            if (socket.WaitReadable(100) != platform::PacketSocket::Wait::kReady) continue;
            std::array<std::uint8_t, 64> buffer{};
            const platform::PacketSocket::Packet packet = socket.Receive(buffer.data(), buffer.size());
            if (packet.bytes < 0) continue;
            const auto arp = platform::ParseArpPacket(buffer.data(), static_cast<std::size_t>(packet.bytes));
            if (!arp || arp->sender_mac != station.OwnAddress()) continue;
            packets.push_back(*arp);
            if (arp->sender_ip == HostIp("192.0.2.2")) break;
        }
        return packets;
    };
    const std::vector<platform::ArpPacket> seen_filtered = received(filtered);
    ASSERT_EQ(seen_filtered.size(), 1u);
    EXPECT_EQ(seen_filtered[0].target_ip, HostIp("192.0.2.2"));
    const std::vector<platform::ArpPacket> seen_all = received(all);
    ASSERT_EQ(seen_all.size(), 2u);
    EXPECT_EQ(seen_all[0].target_ip, HostIp("192.0.2.99"));
}

// A probe for an address to take (sender 0.0.0.0) hears a station that
// uses the address in any ARP packet, a request too, and another station
// probing for the same address; each station answers the first probe it
// sees with its packet.
TEST_F(HostNetworkTest, AProbeForAnAddressToTakeHearsAnyPacketOfItsHolderAndARivalsProbe) {
    const int index = HostLinkIndex();
    platform::PacketSocket station;
    {
        platform::NetNamespace::Scope scope(net_->Devices());
        ASSERT_TRUE(scope.Entered());
        ASSERT_EQ(station.OpenArp(platform::InterfaceIndexOfAddress(net_->DeviceAddress()), HostIp("192.0.2.60")), 0);
    }
    struct Case {
        const char* name;
        Ipv4 sender;  // of the station's request for 192.0.2.60
    } cases[] = {{"the holder's announcement", HostIp("192.0.2.60")}, {"a rival's probe", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> sent{false};
        std::thread answer([&] {
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < deadline) {
                if (station.WaitReadable(100) != platform::PacketSocket::Wait::kReady) continue;
                std::array<std::uint8_t, 64> buffer{};
                const platform::PacketSocket::Packet packet = station.Receive(buffer.data(), buffer.size());
                if (packet.bytes < 0) continue;
                const auto arp = platform::ParseArpPacket(buffer.data(), static_cast<std::size_t>(packet.bytes));
                if (!arp || arp->sender_mac == station.OwnAddress() || arp->sender_ip != 0) continue;
                const auto out = platform::BuildArpRequest(station.OwnAddress(), c.sender, HostIp("192.0.2.60"));
                sent = station.Send(out.data(), out.size(), platform::kBroadcastMac) == 0;
                return;
            }
        });
        platform::ArpProbeRequest r;
        r.interface_index = index;
        r.source = 0;
        r.target = HostIp("192.0.2.60");
        r.timeout = milliseconds(20000);
        platform::ArpProbeResult result;
        InHost([&] { result = platform::SendArpProbe(r); });
        answer.join();
        EXPECT_TRUE(sent);
        EXPECT_EQ(result.code, platform::kArpAnswered);
        EXPECT_EQ(result.answers, (std::vector<platform::MacAddress>{station.OwnAddress()}));
    }
}

TEST_F(HostNetworkTest, ArpTableCheckRefusesAnAddressAnsweredByAnotherMac) {
    const platform::MacAddress station = Probe("192.0.2.2").answers.at(0);
    std::string lower = platform::FormatMac(station);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    hostnet::ArpTableCheckRequest check;
    check.interface_index = HostLinkIndex();
    check.source = net_->HostAddress();
    check.target = HostIp("192.0.2.2");
    check.device_ip = "192.0.2.2";
    check.probe_timeout = milliseconds(500);
    auto verdict = [&](const std::string& mac) {
        check.device_mac = mac;
        hostnet::ArpTableVerdict v{};
        InHost([&] { v = hostnet::CheckArpTable(check, hostnet::SystemArpProbe(), hostnet::SystemNeighbourReader()); });
        return v;
    };
    EXPECT_EQ(verdict(platform::FormatMac(station)), hostnet::ArpTableVerdict::kPass);
    EXPECT_EQ(verdict(lower), hostnet::ArpTableVerdict::kPass);  // letter case does not matter
    EXPECT_EQ(verdict("02:00:00:00:00:99"), hostnet::ArpTableVerdict::kConflict);

    // Nobody at the address and no entry: nothing against it.
    check.target = HostIp("192.0.2.77");
    check.device_ip = "192.0.2.77";
    EXPECT_EQ(verdict("02:00:00:00:00:99"), hostnet::ArpTableVerdict::kPass);
}

// Two stations answer for the device's address (one nobody in the devices'
// namespace owns, so only the fakes answer): the other station is heard
// whichever answers first, and also when it answers late in the window.
TEST_F(HostNetworkTest, ArpTableCheckHearsEveryStationThatAnswersWithinTheWindow) {
    const platform::MacAddress device{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const platform::MacAddress other{0x02, 0x00, 0x00, 0x00, 0x00, 0x99};
    struct Case {
        const char* name;
        std::vector<fake_arp::Station> stations;
        hostnet::ArpTableVerdict verdict;
    } cases[] = {
        {"the device alone", {{device}}, hostnet::ArpTableVerdict::kPass},
        {"the device first, then another", {{device}, {other}}, hostnet::ArpTableVerdict::kConflict},
        {"another first, then the device", {{other}, {device}}, hostnet::ArpTableVerdict::kConflict},
        // Well inside the window of 1500 ms, long after the first answer.
        {"another late in the window", {{device}, {other, milliseconds(400)}}, hostnet::ArpTableVerdict::kConflict},
    };
    const int index = HostLinkIndex();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_arp::FakeArpStations stations(net_->Devices(), netns_fixture::kDeviceLink, HostIp("192.0.2.10"),
                                           c.stations);
        std::string error;
        ASSERT_TRUE(stations.Start(&error)) << error;
        hostnet::ArpTableCheckRequest check;
        check.interface_index = index;
        check.source = net_->HostAddress();
        check.target = HostIp("192.0.2.10");
        check.device_ip = "192.0.2.10";
        check.device_mac = platform::FormatMac(device);
        check.probe_timeout = milliseconds(1500);
        hostnet::ArpTableVerdict verdict{};
        InHost([&] {
            verdict = hostnet::CheckArpTable(check, hostnet::SystemArpProbe(), hostnet::SystemNeighbourReader());
        });
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_GE(stations.Requests(), 1u);
    }
}

// The probe itself: every distinct station of the window in the order they
// answered when asked for all, only the first one otherwise.
TEST_F(HostNetworkTest, ArpProbeKeepsEveryStationInTheOrderTheyAnswered) {
    const platform::MacAddress first{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const platform::MacAddress second{0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
    fake_arp::FakeArpStations stations(net_->Devices(), netns_fixture::kDeviceLink, HostIp("192.0.2.10"),
                                       {{second}, {first}});
    std::string error;
    ASSERT_TRUE(stations.Start(&error)) << error;
    platform::ArpProbeRequest r;
    r.interface_index = HostLinkIndex();
    r.source = net_->HostAddress();
    r.target = HostIp("192.0.2.10");
    r.timeout = milliseconds(600);
    r.all_answers = true;
    platform::ArpProbeResult all;
    InHost([&] { all = platform::SendArpProbe(r); });
    EXPECT_EQ(all.code, platform::kArpAnswered);
    // Repeated requests are answered again; each station is kept once.
    EXPECT_EQ(all.answers, (std::vector<platform::MacAddress>{second, first}));
    EXPECT_GE(stations.Requests(), 2u);

    r.all_answers = false;
    platform::ArpProbeResult one;
    InHost([&] { one = platform::SendArpProbe(r); });
    EXPECT_EQ(one.code, platform::kArpAnswered);
    ASSERT_FALSE(one.answers.empty());
    EXPECT_EQ(one.answers.front(), second);
}

TEST_F(HostNetworkTest, UpdateArpEntryReplacesTheHardwareAddressOfAnExistingEntry) {
    ASSERT_EQ(net_->Host().RunProgram({"ip", "neigh", "add", "192.0.2.50", "lladdr", "02:00:00:00:00:50", "dev", "rig0",
                                       "nud", "permanent"}),
              0);
    const int index = HostLinkIndex();
    InHost([&] {
        EXPECT_EQ(hostnet::UpdateArpEntry(index, "192.0.2.50", "02-00-00-00-00-5A"), 1);
        EXPECT_EQ(hostnet::UpdateArpEntry(index, "192.0.2.51", "02-00-00-00-00-5A"), 0);
        EXPECT_EQ(hostnet::UpdateArpEntry(index, "192.0.2.50", "02:00:00:00:00:5B"), -1);
        std::vector<platform::Ipv4Neighbour> rows;
        ASSERT_EQ(platform::ListIpv4Neighbours(rows), 0);
        bool found = false;
        for (const auto& r : rows) {
            if (r.address != HostIp("192.0.2.50")) continue;
            found = true;
            EXPECT_EQ(r.interface_index, index);
            EXPECT_EQ(platform::FormatMac(r.hardware_address), "02:00:00:00:00:5A");
        }
        EXPECT_TRUE(found);
    });
}

// The decision of one neighbour row, and the order in which rows decide.
// The adapters read again after a change: the addresses this program added
// that an adapter still holds go last, in the order added, whatever order
// the kernel lists them in (a DHCP renewal lists the own address anew); the
// list's line keeps showing the adapter's own last address.
TEST(AdapterTableReadAgain, AddedAddressesGoLastAndTheLineKeepsTheOwnAddress) {
    struct Case {
        const char* name;
        std::vector<const char*> kernel;  // as the kernel lists them
        std::vector<const char*> listed;  // as the table lists them
        const char* line;
    };
    const Case cases[] = {
        {"nothing added held", {"10.1.0.5", "10.2.0.5"}, {"10.1.0.5", "10.2.0.5"}, "10.2.0.5 | eth"},
        {"the own address listed after the added one",
         {"172.31.100.1", "10.1.0.5"},
         {"10.1.0.5", "172.31.100.1"},
         "10.1.0.5 | eth"},
        {"two added, listed the other way round",
         {"172.31.101.1", "10.1.0.5", "172.31.100.1"},
         {"10.1.0.5", "172.31.100.1", "172.31.101.1"},
         "10.1.0.5 | eth"},
        {"one added went", {"10.1.0.5", "172.31.101.1"}, {"10.1.0.5", "172.31.101.1"}, "10.1.0.5 | eth"},
        {"only added addresses", {"172.31.100.1"}, {"172.31.100.1"}, " | eth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostnet::AdapterTable table;
        table.NoteAdded(7, HostIp("172.31.100.1"));
        table.NoteAdded(7, HostIp("172.31.101.1"));
        table.NoteAdded(8, HostIp("10.1.0.5"));  // another adapter's
        hostnet::AdapterRecord r;
        r.interface_index = 7;
        r.description = "eth";
        for (const char* a : c.kernel) r.addresses[r.address_count++] = HostIp(a);
        r.address_texts[r.address_count - 1u] = c.kernel.back();
        table.Assign({r});
        const auto got = table.Record(0);
        ASSERT_TRUE(got);
        std::vector<std::string> listed;
        for (std::size_t i = 0; i < got->address_count; ++i) listed.push_back(platform::FormatIpv4(got->addresses[i]));
        EXPECT_EQ(listed, std::vector<std::string>(c.listed.begin(), c.listed.end()));
        EXPECT_EQ(got->ComboLine(), c.line);
        EXPECT_TRUE(table.RecordOf(7));
        EXPECT_FALSE(table.RecordOf(8));
    }
}

TEST(ArpTableRows, CompareArpEntry) {
    platform::Ipv4Neighbour row;
    row.address = HostIp("192.0.2.10");
    row.hardware_address = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
    struct Case {
        const char* mac;
        const char* ip;
        int expected;
    } cases[] = {
        {"00:11:22:AA:BB:CC", "192.0.2.10", 1},  {"00:11:22:aa:bb:cc", "192.0.2.10", 1},
        {"00:11:22:AA:BB:CD", "192.0.2.10", -1}, {"00-11-22-AA-BB-CC", "192.0.2.10", -1},
        {"00:11:22:AA:BB:CC", "192.0.2.11", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mac) + " " + c.ip);
        EXPECT_EQ(hostnet::CompareArpEntry(row, c.mac, c.ip), c.expected);
    }
    row.hardware_address = {};
    EXPECT_EQ(hostnet::CompareArpEntry(row, "00:11:22:AA:BB:CC", "192.0.2.10"), 0);
}

TEST(ArpTableRows, AnyAnswerFromAnotherMacConflictsThenKernelRowsDecide) {
    hostnet::ArpTableCheckRequest check;
    check.target = HostIp("192.0.2.10");
    check.device_ip = "192.0.2.10";
    check.device_mac = "00:11:22:33:44:55";
    const platform::MacAddress device{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const platform::MacAddress other{0x02, 0, 0, 0, 0, 0x99};
    auto answers = [](std::vector<platform::MacAddress> macs) -> hostnet::ArpProbe {
        return [macs](const platform::ArpProbeRequest& r, platform::StopToken) {
            EXPECT_TRUE(r.all_answers);  // the whole window is heard
            return platform::ArpProbeResult{macs.empty() ? platform::kArpNoAnswer : platform::kArpAnswered, macs};
        };
    };
    auto table = [](std::vector<platform::Ipv4Neighbour> rows, int code = 0) -> hostnet::NeighbourReader {
        return [rows, code](std::vector<platform::Ipv4Neighbour>& out) {
            out = rows;
            return code;
        };
    };
    platform::Ipv4Neighbour zero_row;  // incomplete entry of the device's address
    zero_row.address = HostIp("192.0.2.10");
    platform::Ipv4Neighbour device_row = zero_row;
    device_row.hardware_address = device;

    EXPECT_EQ(hostnet::CheckArpTable(check, answers({other}), table({zero_row})), hostnet::ArpTableVerdict::kConflict);
    // The kernel's one row does not outweigh a second station that answered.
    EXPECT_EQ(hostnet::CheckArpTable(check, answers({other}), table({device_row})),
              hostnet::ArpTableVerdict::kConflict);
    EXPECT_EQ(hostnet::CheckArpTable(check, answers({device, other}), table({device_row})),
              hostnet::ArpTableVerdict::kConflict);
    EXPECT_EQ(hostnet::CheckArpTable(check, answers({device}), table({device_row})), hostnet::ArpTableVerdict::kPass);
    EXPECT_EQ(hostnet::CheckArpTable(check, answers({device}), table({})), hostnet::ArpTableVerdict::kPass);
    // A row of another MAC still refuses when no station answered.
    platform::Ipv4Neighbour other_row = zero_row;
    other_row.hardware_address = other;
    EXPECT_EQ(hostnet::CheckArpTable(check, answers({}), table({other_row})), hostnet::ArpTableVerdict::kConflict);
    EXPECT_EQ(hostnet::CheckArpTable(check, answers({}), table({zero_row})), hostnet::ArpTableVerdict::kPass);
    EXPECT_EQ(hostnet::CheckArpTable(check, answers({device}), table({}, -1)), hostnet::ArpTableVerdict::kUnreadable);
}

}  // namespace
