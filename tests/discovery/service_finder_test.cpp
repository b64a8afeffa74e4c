#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include "discovery/discovery_exchange.h"
#include "discovery/service_finder.h"
#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "platform/stop.h"

namespace {

using fake_discovery::FakeDevice;
using fake_discovery::FakeDiscoveryResponder;
using Event = ssdp::ServiceFinder::ServiceUpdateEvent;
using Clock = std::chrono::steady_clock;
using ssdp::FieldText;

// Short collection times keep the suite fast; answers cross the veth pair
// within a few milliseconds.
constexpr int kSearchMs = 300;

class FinderTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        RIGSET_NETNS_REQUIRE(net_, error);
        fake_ = std::make_unique<FakeDiscoveryResponder>(net_->Devices(), net_->DeviceAddress());
    }

    void Start() {
        std::string error;
        ASSERT_TRUE(fake_->Start(&error)) << error;
    }

    // Replaces the running devices with others.
    void Restart(const std::vector<FakeDevice>& devices) {
        fake_->Stop();
        fake_ = std::make_unique<FakeDiscoveryResponder>(net_->Devices(), net_->DeviceAddress());
        for (const FakeDevice& d : devices) fake_->AddDevice(d);
        Start();
    }

    // One exchange in the host namespace, as the main window runs it (or,
    // with a destination, as rigset-cli asks one address into its own table).
    ssdp::ExchangeResult Exchange(const ssdp::DiscoveryArguments& args, int duration_ms, ssdp::Ipv4 destination = 0,
                                  ssdp::DeviceTable* table = nullptr) {
        platform::NetNamespace::Scope in_host(net_->Host());
        EXPECT_TRUE(in_host.Entered());
        ssdp::ExchangeSettings settings;
        settings.local_address = net_->HostAddress();
        settings.destination = destination;
        settings.arguments = args;
        settings.duration_ms = duration_ms;
        Clock::time_point start = Clock::now();
        ssdp::ExchangeResult r = ssdp::RunDiscoveryExchange(settings, table != nullptr ? *table : table_,
                                                            [this](const Event& e) { events_.push_back(e); });
        elapsed_ = Clock::now() - start;
        return r;
    }

    static ssdp::DiscoveryArguments Search() {
        ssdp::DiscoveryArguments a;
        a.USER_ARGUMENT5 = "0";
        return a;
    }
    static ssdp::DiscoveryArguments Setting(const char* command, const std::string& mac) {
        ssdp::DiscoveryArguments a;
        a.USER_ARGUMENT1 = mac;
        a.USER_ARGUMENT2 = "192.0.2.50";
        a.USER_ARGUMENT3 = "192.0.2.254";
        a.USER_ARGUMENT4 = "255.255.255.128";
        a.USER_ARGUMENT5 = command;
        return a;
    }

    int ElapsedMs() const {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed_).count());
    }

    std::unique_ptr<netns_fixture::VethPair> net_;
    std::unique_ptr<FakeDiscoveryResponder> fake_;
    ssdp::DeviceTable table_;
    std::vector<Event> events_;
    Clock::duration elapsed_{};
};

TEST_F(FinderTest, ThreeDevicesFillSlotsInOrder) {
    fake_->AddDevices(3);
    Start();
    std::atomic<bool> done{false};
    // The window may read the table while the exchange writes it.
    std::thread reader([&] {
        while (!done) (void)table_.Snapshot();
    });
    ssdp::ExchangeResult r = Exchange(Search(), kSearchMs);
    done = true;
    reader.join();

    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.errors, "");
    EXPECT_GE(ElapsedMs(), kSearchMs);
    EXPECT_EQ(table_.UsedCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ssdp::DeviceSlot s = table_.Slot(i);
        FakeDevice d = fake_->Device(i);
        EXPECT_EQ(FieldText(s.mac), d.mac);
        EXPECT_EQ(FieldText(s.ip), d.ip);
        EXPECT_EQ(FieldText(s.device_address), d.ip);
        EXPECT_EQ(FieldText(s.gateway), d.gateway);
        EXPECT_EQ(FieldText(s.mask), d.mask);
        EXPECT_EQ(FieldText(s.device_type), d.device_type);
        EXPECT_EQ(FieldText(s.firmware_version), d.firmware_version);
        EXPECT_EQ(FieldText(s.station_name), d.station_name);
    }
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[0].kind, Event::kResponse);
    EXPECT_EQ(events_[0].description.Usn(), "uuid:fake-device-0");
    EXPECT_EQ(events_[0].description.SearchTarget(), ssdp::DiscoverySearchTarget());
    EXPECT_EQ(events_[0].description.SmId(), "1");
    EXPECT_EQ(events_[0].description.Info3(), "Station0");
}

// The request reaches the devices once, from the adapter's address, with
// exactly the bytes the program builds.
TEST_F(FinderTest, RequestBytesOnTheWire) {
    fake_->AddDevices(1);
    Start();
    ssdp::DiscoveryArguments args = Setting("1", "02:00:00:00:00:00");
    Exchange(args, 0);
    ASSERT_TRUE(fake_->WaitForRequests(1, std::chrono::seconds(30)));
    std::vector<fake_discovery::ReceivedRequest> requests = fake_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].sender, net_->HostAddress());
    EXPECT_EQ(requests[0].bytes,
              "NK-SEARCH * HTTP/1.1\r\nHOST:239.255.255.250:1901\r\nMAN:\"ssdp:discover\"\r\nMX:5\r\n"
              "ST:urn:schemas-norvik-com:service:DiscoveryAndConfiguration\r\n"
              "USER-AGENT:Windows/" +
                  ssdp::GetOsVersion().second +
                  " aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/aa\r\n"
                  "USER_ARGUMENT1:02:00:00:00:00:00\r\nUSER_ARGUMENT2:192.0.2.50\r\nUSER_ARGUMENT3:192.0.2.254\r\n"
                  "USER_ARGUMENT4:255.255.255.128\r\nUSER_ARGUMENT5:1\r\n\r\n");
}

TEST_F(FinderTest, DuplicateAnswersChangeNothing) {
    FakeDevice d;
    d.script.duplicates = 2;
    fake_->AddDevice(d);
    FakeDevice same_mac = d;
    same_mac.script.duplicates = 0;
    same_mac.ip = "192.0.2.99";
    same_mac.script.answer_delay_ms = 50;
    fake_->AddDevice(same_mac);
    Start();
    EXPECT_EQ(Exchange(Search(), kSearchMs).result, 1);
    EXPECT_EQ(table_.UsedCount(), 1);
    EXPECT_EQ(FieldText(table_.Slot(0).ip), d.ip);
    EXPECT_EQ(events_.size(), 4u);
}

TEST_F(FinderTest, ThirtySecondDeviceReachesOnlyTheCallback) {
    fake_->AddDevices(32);
    Start();
    EXPECT_EQ(Exchange(Search(), 500).result, 1);
    EXPECT_EQ(table_.UsedCount(), 31);
    EXPECT_TRUE(table_.Slot(31).IsFree());
    EXPECT_EQ(events_.size(), 32u);
}

// A request to one station's address reaches that address alone, with the
// bytes a search of the group carries; a table without a limit takes every
// device that answers there. A request sent first to an address where no
// device is never reaches the devices: it did not go to the group.
TEST_F(FinderTest, RequestToOneAddressFillsATableWithoutLimit) {
    // Forty devices at one address, as out of the box.
    for (int i = 0; i < 40; ++i) {
        FakeDevice d;
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:00:00:00:00:%02X", i);
        d.mac = mac;
        d.ip = platform::FormatIpv4(net_->DeviceAddress());
        d.usn = "uuid:fake-device-" + std::to_string(i);
        fake_->AddDevice(d);
    }
    Start();
    ssdp::DeviceTable nobody{ssdp::DeviceTable::NoLimit{}};
    EXPECT_EQ(Exchange(Search(), 0, *platform::ParseIpv4("192.0.2.200"), &nobody).errors, "");
    ssdp::DeviceTable fleet{ssdp::DeviceTable::NoLimit{}};
    const ssdp::ExchangeResult r = Exchange(Search(), kSearchMs, net_->DeviceAddress(), &fleet);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(nobody.UsedCount(), 0);
    ASSERT_EQ(fleet.UsedCount(), 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(FieldText(fleet.Slot(i).mac), fake_->Device(i).mac) << i;

    ASSERT_TRUE(fake_->WaitForRequests(1, std::chrono::seconds(30)));
    std::vector<fake_discovery::ReceivedRequest> requests = fake_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].sender, net_->HostAddress());
    Exchange(Search(), 0);
    ASSERT_TRUE(fake_->WaitForRequests(2, std::chrono::seconds(30)));
    EXPECT_EQ(fake_->Requests()[1].bytes, requests[0].bytes);
}

// A request that cannot be sent to its address is reported under the
// adapter's address, and the exchange hears nothing.
TEST_F(FinderTest, RequestToOneAddressThatCannotBeSent) {
    fake_->AddDevices(1);
    Start();
    ssdp::DeviceTable t{ssdp::DeviceTable::NoLimit{}};
    const ssdp::ExchangeResult r = Exchange(Search(), kSearchMs, *platform::ParseIpv4("255.255.255.255"), &t);
    EXPECT_NE(r.errors.find("255.255.255.255:1901 failed"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("Permission denied"), std::string::npos) << r.errors;
    EXPECT_EQ(t.UsedCount(), 0);
    EXPECT_TRUE(fake_->Requests().empty());
}

TEST_F(FinderTest, StopFlagEndsAtOnce) {
    FakeDevice d;
    d.script.search_flag = 2;
    fake_->AddDevice(d);
    Start();
    EXPECT_EQ(Exchange(Search(), 5000).result, 1);
    EXPECT_LT(ElapsedMs(), 2000);
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_EQ(table_.UsedCount(), 0);
}

// Settings: the addressed device applies and acknowledges them; its slot
// takes the new network settings and the exchange ends early.
TEST_F(FinderTest, AcknowledgedSettingsUpdateTheSlot) {
    fake_->AddDevices(3);
    Start();
    ASSERT_EQ(Exchange(Search(), kSearchMs).result, 1);
    std::string mac = fake_->Device(1).mac;

    EXPECT_EQ(Exchange(Setting("1", mac), 3000).result, 1);
    EXPECT_LT(ElapsedMs(), 1500);
    ssdp::DeviceSlot s = table_.Slot(1);
    EXPECT_EQ(FieldText(s.ip), "192.0.2.50");
    EXPECT_EQ(FieldText(s.gateway), "192.0.2.254");
    EXPECT_EQ(FieldText(s.mask), "255.255.255.128");
    EXPECT_EQ(s.ipv4[3], 50);
    EXPECT_EQ(FieldText(s.device_address), "192.0.2.11");
    EXPECT_EQ(fake_->Device(1).ip, "192.0.2.50");
    EXPECT_EQ(FieldText(table_.Slot(0).ip), "192.0.2.10");

    // A reset brings the factory settings back, acknowledged with flag 4.
    EXPECT_EQ(Exchange(Setting("3", mac), 3000).result, 1);
    EXPECT_EQ(FieldText(table_.Slot(1).ip), "192.0.2.11");
    EXPECT_EQ(fake_->Device(1).ip, "192.0.2.11");
}

TEST_F(FinderTest, UnacknowledgedSettingsFail) {
    FakeDevice d;
    d.script.acknowledge = false;
    fake_->AddDevice(d);
    Start();
    ASSERT_EQ(Exchange(Search(), kSearchMs).result, 1);
    EXPECT_EQ(Exchange(Setting("1", d.mac), kSearchMs).result, -1);
    EXPECT_GE(ElapsedMs(), kSearchMs);
    EXPECT_EQ(fake_->Device(0).ip, "192.0.2.50");  // applied, but silent
    EXPECT_EQ(FieldText(table_.Slot(0).ip), d.ip);
    EXPECT_EQ(Exchange(Setting("3", d.mac), 0).result, -1);
}

// A stop ends the collection as if its time had run out: a settings command
// that no device acknowledged is not reported as done.
TEST_F(FinderTest, StoppedSettingsCommandIsNotReportedAsDone) {
    FakeDevice d;
    d.script.acknowledge = false;
    fake_->AddDevice(d);
    Start();
    ASSERT_EQ(Exchange(Search(), kSearchMs).result, 1);
    platform::NetNamespace::Scope in_host(net_->Host());
    platform::StopSource stop;
    stop.request_stop();
    struct Case {
        const char* command;
        int result;
    };
    const Case cases[] = {{"1", -1}, {"3", -1}, {"0", 1}, {"2", 1}};
    for (const Case& c : cases) {
        ssdp::ExchangeSettings settings;
        settings.local_address = net_->HostAddress();
        settings.arguments = Setting(c.command, d.mac);
        settings.duration_ms = 3000;
        settings.stop = stop.get_token();
        Clock::time_point start = Clock::now();
        EXPECT_EQ(ssdp::RunDiscoveryExchange(settings, table_, nullptr).result, c.result) << c.command;
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500)) << c.command;
    }
}

// Another device's acknowledgement neither updates a slot nor ends the
// exchange.
TEST_F(FinderTest, AcknowledgementFromAnotherDeviceDoesNotCount) {
    fake_->AddDevices(2);
    Start();
    ASSERT_EQ(Exchange(Search(), kSearchMs).result, 1);
    FakeDevice silent;
    silent.mac = "02:00:00:00:00:00";
    silent.script.acknowledge = false;
    FakeDevice eager;
    eager.mac = "02:00:00:00:00:01";
    eager.ip = "192.0.2.77";
    eager.script.acknowledge_any = true;
    Restart({silent, eager});

    EXPECT_EQ(Exchange(Setting("1", silent.mac), kSearchMs).result, -1);
    EXPECT_EQ(FieldText(table_.Slot(1).ip), "192.0.2.11");
    EXPECT_EQ(FieldText(table_.Slot(0).ip), "192.0.2.10");
}

// During a search an acknowledgement changes nothing and ends nothing.
TEST_F(FinderTest, AcknowledgementDuringSearchIsIgnored) {
    fake_->AddDevices(1);
    Start();
    ASSERT_EQ(Exchange(Search(), kSearchMs).result, 1);
    FakeDevice stray;
    stray.mac = "02:00:00:00:00:00";
    stray.ip = "192.0.2.99";
    stray.script.search_flag = 3;
    Restart({stray});
    EXPECT_EQ(Exchange(Search(), kSearchMs).result, 1);
    EXPECT_GE(ElapsedMs(), kSearchMs);
    EXPECT_EQ(FieldText(table_.Slot(0).ip), "192.0.2.10");
}

TEST_F(FinderTest, BlinkWaitsOnce) {
    fake_->AddDevices(2);
    Start();
    EXPECT_EQ(Exchange(Setting("2", fake_->Device(1).mac), 0).result, 1);
    EXPECT_LT(ElapsedMs(), 500);
    ASSERT_TRUE(fake_->WaitForRequests(1, std::chrono::seconds(30)));
    for (int i = 0; i < 50 && fake_->Device(1).blinks == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(fake_->Device(1).blinks, 1);
    EXPECT_EQ(fake_->Device(0).blinks, 0);
    EXPECT_EQ(table_.UsedCount(), 0);
}

TEST_F(FinderTest, WrongSearchTargetIsDropped) {
    FakeDevice d;
    d.script.search_target = "urn:schemas-other-com:service:DiscoveryAndConfiguration";
    fake_->AddDevice(d);
    Start();
    EXPECT_EQ(Exchange(Search(), kSearchMs).result, 1);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(table_.UsedCount(), 0);
}

TEST_F(FinderTest, LocationPortIsDropped) {
    FakeDevice d;
    d.script.location = "192.0.2.10:1901";
    fake_->AddDevice(d);
    Start();
    Exchange(Search(), kSearchMs);
    EXPECT_EQ(FieldText(table_.Slot(0).device_address), "192.0.2.10");
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].description.Location(), "192.0.2.10:1901");
}

TEST_F(FinderTest, OverlongIpAddress) {
    FakeDevice good;
    good.ip = "192.168.100.2001";  // cut to 192.168.100.200
    good.script.location = "192.0.2.10";
    fake_->AddDevice(good);
    Start();
    Exchange(Search(), kSearchMs);
    EXPECT_EQ(FieldText(table_.Slot(0).ip), "192.168.100.200");

    // A garbled address drops that answer only: the search goes on to its
    // end and lists the device that answers after it.
    FakeDevice bad;
    bad.mac = "02:00:00:00:00:09";
    bad.ip = "192.0.2.10000000";  // cut to 192.0.2.1000000
    bad.script.location = "192.0.2.11";
    fake_->AddDevice(bad);
    FakeDevice later;
    later.mac = "02:00:00:00:00:0a";
    later.ip = "192.0.2.12";
    later.script.answer_delay_ms = 100;
    fake_->AddDevice(later);
    table_.Clear();
    testing::internal::CaptureStderr();
    ssdp::ExchangeResult r = Exchange(Search(), kSearchMs);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.result, 1);
    EXPECT_GE(ElapsedMs(), kSearchMs);
    EXPECT_NE(err.find("Failed to parse IP address.\n"), std::string::npos);
    EXPECT_EQ(table_.UsedCount(), 2);
    EXPECT_EQ(FieldText(table_.Slot(0).ip), "192.168.100.200");
    EXPECT_EQ(FieldText(table_.Slot(1).mac), "02:00:00:00:00:0a");
}

// During a setting command a garbled acknowledgement is not taken for the
// device's: the exchange waits for a sound one and reports none as a failure.
TEST_F(FinderTest, GarbledAcknowledgementIsNoSuccess) {
    FakeDevice d;
    d.mac = "02:00:00:00:00:01";
    fake_->AddDevice(d);
    Start();
    Exchange(Search(), kSearchMs);
    ASSERT_EQ(table_.UsedCount(), 1);

    ssdp::DiscoveryArguments set = Setting("1", d.mac);
    set.USER_ARGUMENT2 = "192.0.2.500";  // the device takes it and acknowledges it
    testing::internal::CaptureStderr();
    ssdp::ExchangeResult r = Exchange(set, kSearchMs);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.result, -1);
    EXPECT_GE(ElapsedMs(), kSearchMs);
    EXPECT_NE(err.find("Failed to parse IP address.\n"), std::string::npos);
    EXPECT_EQ(FieldText(table_.Slot(0).ip), d.ip);
}

// A device whose MAC header is longer than a slot keeps is listed once,
// however many copies of its answer arrive.
TEST_F(FinderTest, LongMacFillsOneSlot) {
    FakeDevice d;
    d.mac = "02:00:00:00:00:01:aa:bb:cc:dd";
    d.script.duplicates = 4;
    fake_->AddDevice(d);
    Start();
    EXPECT_EQ(Exchange(Search(), kSearchMs).result, 1);
    EXPECT_EQ(events_.size(), 5u);
    EXPECT_EQ(table_.UsedCount(), 1);
    EXPECT_EQ(FieldText(table_.Slot(0).mac), "02:00:00:00:00:01:aa");
}

TEST_F(FinderTest, AnswerWithoutMacIsNotAdded) {
    FakeDevice d;
    d.script.omit_mac = true;
    fake_->AddDevice(d);
    Start();
    Exchange(Search(), kSearchMs);
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_EQ(table_.UsedCount(), 0);
}

TEST_F(FinderTest, LateAnswers) {
    FakeDevice in_time;
    in_time.script.answer_delay_ms = 100;
    FakeDevice too_late;
    too_late.mac = "02:00:00:00:00:02";
    too_late.script.answer_delay_ms = 700;
    fake_->AddDevice(in_time);
    fake_->AddDevice(too_late);
    Start();
    Exchange(Search(), kSearchMs);
    EXPECT_EQ(table_.UsedCount(), 1);
    EXPECT_EQ(FieldText(table_.Slot(0).mac), in_time.mac);
}

TEST_F(FinderTest, DatagramSizeLimit) {
    FakeDevice fits;
    fits.script.answer_size = 2047;
    FakeDevice too_big;
    too_big.mac = "02:00:00:00:00:02";
    too_big.script.answer_size = 2048;
    fake_->AddDevice(fits);
    fake_->AddDevice(too_big);
    ASSERT_EQ(fake_->SearchAnswer(fits, 1).size(), 2047u);
    ASSERT_EQ(fake_->SearchAnswer(too_big, 1).size(), 2048u);
    Start();
    Exchange(Search(), kSearchMs);
    EXPECT_EQ(table_.UsedCount(), 1);
    EXPECT_EQ(FieldText(table_.Slot(0).mac), fits.mac);
}

TEST_F(FinderTest, NotificationsReachOnlyTheCallback) {
    FakeDevice d;
    d.script.announce_on_search = true;
    d.script.search_flag = 7;  // an answer that stores nothing
    fake_->AddDevice(d);
    Start();
    Exchange(Search(), kSearchMs);
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[0].kind, Event::kResponse);
    EXPECT_EQ(events_[1].kind, Event::kAlive);
    EXPECT_EQ(events_[1].description.Location(), d.ip);
    EXPECT_EQ(events_[1].description.DeviceType(), d.device_type);
    EXPECT_EQ(events_[2].kind, Event::kByeBye);
    EXPECT_EQ(events_[2].description.Usn(), d.usn);
    EXPECT_EQ(events_[2].description.SearchTarget(), ssdp::DiscoverySearchTarget());
    EXPECT_EQ(table_.UsedCount(), 0);
}

// A request text with a line break is refused: the exchange fails with a
// clear text and sends nothing.
TEST_F(FinderTest, ControlBytesInArgumentsSendNothing) {
    fake_->AddDevices(1);
    Start();
    ssdp::DiscoveryArguments args = Setting("1", "02:00:00:00:00:00\r\nUSER_ARGUMENT5:3");
    ssdp::ExchangeResult r = Exchange(args, kSearchMs);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.Failed());
    EXPECT_NE(r.errors.find("USER_ARGUMENT1 holds a control character"), std::string::npos) << r.errors;
    EXPECT_FALSE(fake_->WaitForRequests(1, std::chrono::milliseconds(300)));
}

// A firewall that refuses what this host sends (firewalld's panic mode, an
// output chain that drops) fails the send with EPERM: the search fails and
// names the cause rather than ending as an empty search.
TEST_F(FinderTest, ARefusedSendFailsTheSearchWithItsCause) {
    fake_->AddDevices(1);
    Start();
    ASSERT_EQ(net_->Host().RunProgram({"nft", "add", "table", "ip", "refuse"}), 0);
    ASSERT_EQ(net_->Host().RunProgram({"nft", "add", "chain", "ip", "refuse", "out",
                                       "{ type filter hook output priority 0 ; policy drop ; }"}),
              0);
    const ssdp::ExchangeResult r = Exchange(Search(), kSearchMs);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.send_error, EPERM);
    EXPECT_NE(r.errors.find("sendto"), std::string::npos) << r.errors;
    EXPECT_EQ(table_.UsedCount(), 0);
}

// A listener that cannot be opened makes the search fail visibly.
TEST_F(FinderTest, ListenerFailureIsReported) {
    fake_->AddDevices(1);
    Start();
    platform::NetNamespace::Scope in_host(net_->Host());
    ssdp::ExchangeSettings settings;
    settings.local_address = *platform::ParseIpv4("192.0.2.99");  // on no interface
    settings.arguments = Search();
    settings.duration_ms = kSearchMs;
    ssdp::ExchangeResult r = ssdp::RunDiscoveryExchange(settings, table_, nullptr);
    EXPECT_EQ(r.result, 0);
    EXPECT_NE(r.errors.find("open listener on 192.0.2.99:1901 failed"), std::string::npos) << r.errors;
    EXPECT_FALSE(fake_->WaitForRequests(1, std::chrono::milliseconds(200)));
}

// What the library reports by exception ends the exchange, not the process.
TEST_F(FinderTest, ConstructionErrorsFailTheExchange) {
    platform::NetNamespace::Scope in_host(net_->Host());
    struct Case {
        const char* url;
        const char* error;
    };
    const Case cases[] = {
        {"http://example.com:1901",
         "The given url http://example.com:1901 does not contain a IPv4 multicast address for host"},
        {"http://239.255.255.250", "invalid stoi argument"},
        {"http://239.255.255.250:99999", "Port '99999' in 'http://239.255.255.250:99999' is invalid"},
        {"http://999.255.255.250:1901",
         "The given url http://999.255.255.250:1901 does not contain a IPv4 multicast address for host"},
    };
    for (const Case& c : cases) {
        ssdp::ExchangeSettings settings;
        settings.url = c.url;
        settings.local_address = net_->HostAddress();
        ssdp::ExchangeResult r = ssdp::RunDiscoveryExchange(settings, table_, nullptr);
        EXPECT_EQ(r.result, 0) << c.url;
        EXPECT_EQ(r.errors, c.error);
    }
}

TEST_F(FinderTest, FinderOperationsAndFilter) {
    FakeDevice io;
    FakeDevice encoder;
    encoder.mac = "02:00:00:00:00:02";
    encoder.device_type = "PELIK_RUNAR";
    fake_->AddDevice(io);
    fake_->AddDevice(encoder);
    Start();
    platform::NetNamespace::Scope in_host(net_->Host());
    ssdp::FinderSetup setup;
    setup.local_address = net_->HostAddress();
    setup.table = &table_;
    setup.arguments = Search();
    ssdp::ServiceFinder finder(ssdp::kDiscoveryUrl, "p", "v", ssdp::DiscoverySearchTarget(), "PELIK_RUNAR", setup);
    EXPECT_EQ(finder.GetUrl(), ssdp::kDiscoveryUrl);
    EXPECT_TRUE(finder.SendSearchRequest());
    finder.RefreshInterfaces();
    std::ostringstream text;
    EXPECT_EQ(finder.CollectAnswers([&](const Event& e) { text << e; }, kSearchMs), 1);
    EXPECT_EQ(table_.UsedCount(), 1);
    EXPECT_EQ(FieldText(table_.Slot(0).device_type), "PELIK_RUNAR");
    EXPECT_EQ(text.str(),
              "response OK USN: uuid:fake-device\nST:urn:schemas-norvik-com:service:DiscoveryAndConfiguration\n"
              "DEV_TYPE:PELIK_RUNAR\nFW_VERSION:1.0.3\nINFO_1:\nINFO_2:\nINFO_3:Station1\nLOCATION:192.0.2.10\n"
              "PRODUCT:/\n");
    EXPECT_EQ(finder.TakeErrors(), "");
}

// A finder without a table still ends on flag 2.
TEST_F(FinderTest, FinderWithoutTable) {
    FakeDevice d;
    d.script.search_flag = 2;
    fake_->AddDevice(d);
    Start();
    platform::NetNamespace::Scope in_host(net_->Host());
    ssdp::FinderSetup setup;
    setup.local_address = net_->HostAddress();
    setup.arguments = Search();
    ssdp::ServiceFinder all(ssdp::kDiscoveryUrl, "p", "v", "", "", setup);
    EXPECT_NE(all.RequestText().find("\r\nST:ssdp:all\r\n"), std::string::npos);

    ssdp::ServiceFinder finder(ssdp::kDiscoveryUrl, "p", "v", ssdp::DiscoverySearchTarget(), "", setup);
    finder.SendSearchRequest();
    Clock::time_point start = Clock::now();
    EXPECT_EQ(finder.CollectAnswers(nullptr, 3000), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
}

}  // namespace
