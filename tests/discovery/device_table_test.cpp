#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "discovery/device_table.h"

namespace {

using ssdp::AnswerOutcome;
using ssdp::DeviceTable;
using ssdp::DiscoveryArguments;
using ssdp::FieldText;
using ssdp::Message;

struct Answer {
    std::string mac = "00:11:22:33:44:01";
    std::string ip = "192.168.1.20";
    std::string gateway = "192.168.1.1";
    std::string mask = "255.255.255.0";
    std::string location = "192.168.1.20";
    std::string flag = "1";
    std::string type = "TALOS_GRA_ONE";
    std::string firmware = "1.0.3";
    std::string name = "Station1";
    bool with_mac = true;
};

Message Make(const Answer& a) {
    std::string d = "HTTP/1.1 200 OK\r\nLOCATION:" + a.location + "\r\nIP:" + a.ip + "\r\nGATEWAY:" + a.gateway +
                    "\r\nMASK:" + a.mask + "\r\nFLAG:" + a.flag + "\r\nDEV_TYPE:" + a.type +
                    "\r\nFW_VERSION:" + a.firmware + "\r\nINFO_3:" + a.name + "\r\n";
    if (a.with_mac) d += "MAC:" + a.mac + "\r\n";
    d += "\r\n";
    Message m;
    EXPECT_TRUE(ssdp::ParseMessage(m, d.data(), d.size()));
    return m;
}

Answer Device(int n) {
    Answer a;
    a.mac = "00:11:22:33:44:" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    a.ip = "192.168.1." + std::to_string(20 + n);
    a.location = a.ip;
    return a;
}

DiscoveryArguments Command(const char* command, const std::string& mac = "") {
    DiscoveryArguments args;
    args.USER_ARGUMENT1 = mac;
    args.USER_ARGUMENT5 = command;
    return args;
}

TEST(DeviceTable, SearchAnswersFillSlotsInOrder) {
    DeviceTable t;
    DiscoveryArguments search = Command("0");
    for (int n = 0; n < 3; ++n) EXPECT_EQ(t.ApplyAnswer(Make(Device(n)), search), AnswerOutcome::kContinue);
    // A second answer of the first device changes nothing.
    Answer again = Device(0);
    again.ip = "192.168.1.99";
    EXPECT_EQ(t.ApplyAnswer(Make(again), search), AnswerOutcome::kContinue);

    EXPECT_EQ(t.UsedCount(), 3);
    for (int n = 0; n < 3; ++n) {
        ssdp::DeviceSlot s = t.Slot(n);
        EXPECT_EQ(FieldText(s.mac), Device(n).mac);
        EXPECT_EQ(FieldText(s.ip), Device(n).ip);
        EXPECT_EQ(FieldText(s.device_address), Device(n).ip);
        EXPECT_EQ(FieldText(s.gateway), "192.168.1.1");
        EXPECT_EQ(FieldText(s.mask), "255.255.255.0");
        EXPECT_EQ(FieldText(s.device_type), "TALOS_GRA_ONE");
        EXPECT_EQ(FieldText(s.firmware_version), "1.0.3");
        EXPECT_EQ(FieldText(s.station_name), "Station1");
        EXPECT_EQ(s.ipv4[0], 192);
        EXPECT_EQ(s.ipv4[3], 20 + n);
    }
}

TEST(DeviceTable, ThirtySecondDeviceIsNotStored) {
    DeviceTable t;
    for (int n = 0; n < 32; ++n) t.ApplyAnswer(Make(Device(n)), Command("0"));
    EXPECT_EQ(t.UsedCount(), 31);
    EXPECT_TRUE(t.Slot(31).IsFree());
    EXPECT_EQ(FieldText(t.Slot(30).mac), Device(30).mac);
}

// A device from a list is kept as if it had answered, once, and its
// acknowledgement of a settings command then counts.
TEST(DeviceTable, AKeptDeviceTakesAFreeSlotOnceAndAcknowledges) {
    DeviceTable t;
    t.ApplyAnswer(Make(Device(0)), Command("0"));
    DeviceTable source;
    source.ApplyAnswer(Make(Device(1)), Command("0"));
    const ssdp::DeviceSlot known = source.Slot(0);
    EXPECT_TRUE(t.Keep(known));
    EXPECT_TRUE(t.Keep(known));
    EXPECT_TRUE(t.Keep(t.Slot(0)));
    EXPECT_EQ(t.UsedCount(), 2);
    EXPECT_EQ(FieldText(t.Slot(1).mac), Device(1).mac);

    Answer ack = Device(1);
    ack.flag = "3";
    ack.ip = "192.168.1.77";
    EXPECT_EQ(t.ApplyAnswer(Make(ack), Command("1", Device(1).mac)), AnswerOutcome::kAcknowledged);
    EXPECT_EQ(FieldText(t.Slot(1).ip), "192.168.1.77");

    DeviceTable full;
    for (int n = 0; n < 31; ++n) full.ApplyAnswer(Make(Device(n + 2)), Command("0"));
    EXPECT_FALSE(full.Keep(known));
}

TEST(DeviceTable, LocationLosesItsPort) {
    DeviceTable t;
    Answer a = Device(1);
    a.location = "192.168.001.20:1901";
    t.ApplyAnswer(Make(a), Command("0"));
    EXPECT_EQ(FieldText(t.Slot(0).device_address), "192.168.1.20");
}

// A location that is no address gives the slot nothing to be marked with:
// such an answer is not stored.
TEST(DeviceTable, UnreadableLocationIsNotStored) {
    DeviceTable t;
    for (const char* location : {"http://192.168.1.20/x", "192.168.1", "300.1.1.1", ""}) {
        Answer a = Device(1);
        a.location = location;
        EXPECT_EQ(t.ApplyAnswer(Make(a), Command("0")), AnswerOutcome::kContinue);
    }
    EXPECT_EQ(t.UsedCount(), 0);
}

TEST(DeviceTable, FlagTwoStopsWhateverTheMac) {
    DeviceTable t;
    Answer a = Device(5);
    a.flag = "2";
    EXPECT_EQ(t.ApplyAnswer(Make(a), Command("0")), AnswerOutcome::kStop);
    EXPECT_EQ(t.UsedCount(), 0);
}

TEST(DeviceTable, OtherFlagsChangeNothing) {
    DeviceTable t;
    for (const char* flag : {"0", "5", "x", "1a", "-1"}) {
        Answer a = Device(1);
        a.flag = flag;
        EXPECT_EQ(t.ApplyAnswer(Make(a), Command("0")), AnswerOutcome::kContinue) << flag;
    }
    std::string d = "HTTP/1.1 200 OK\r\nLOCATION:1.2.3.4\r\nMAC:m\r\nIP:1.2.3.4\r\n";
    Message m;
    ssdp::ParseMessage(m, d.data(), d.size());
    EXPECT_EQ(t.ApplyAnswer(m, Command("0")), AnswerOutcome::kContinue);
    EXPECT_EQ(t.UsedCount(), 0);
}

// The acknowledgement of the addressed device updates its slot (only the
// network settings) and ends the exchange.
TEST(DeviceTable, AcknowledgementFromAddressedDevice) {
    for (const char* flag : {"3", "4"}) {
        DeviceTable t;
        for (int n = 0; n < 6; ++n) t.ApplyAnswer(Make(Device(n)), Command("0"));
        Answer ack = Device(4);
        ack.flag = flag;
        ack.ip = "10.0.0.44";
        ack.gateway = "10.0.0.1";
        ack.mask = "255.0.0.0";
        ack.location = "10.0.0.44";
        ack.type = "OTHER";
        EXPECT_EQ(t.ApplyAnswer(Make(ack), Command(flag[0] == '3' ? "1" : "3", Device(4).mac)),
                  AnswerOutcome::kAcknowledged);
        ssdp::DeviceSlot s = t.Slot(4);
        EXPECT_EQ(FieldText(s.ip), "10.0.0.44");
        EXPECT_EQ(FieldText(s.gateway), "10.0.0.1");
        EXPECT_EQ(FieldText(s.mask), "255.0.0.0");
        EXPECT_EQ(s.ipv4[0], 10);
        EXPECT_EQ(s.ipv4[3], 44);
        EXPECT_EQ(FieldText(s.device_address), Device(4).ip);
        EXPECT_EQ(FieldText(s.device_type), "TALOS_GRA_ONE");
    }
}

// An acknowledgement counts only from the device that a settings command in
// progress addresses.
TEST(DeviceTable, StrayAcknowledgementsChangeNothing) {
    struct Case {
        const char* what;
        DiscoveryArguments args;
        int from;
    };
    const Case cases[] = {
        {"during a search", Command("0"), 2},
        {"during a blink", Command("2", Device(2).mac), 2},
        {"from another device", Command("1", Device(1).mac), 2},
        {"from another device on reset", Command("3", Device(1).mac), 2},
    };
    for (const Case& c : cases) {
        DeviceTable t;
        for (int n = 0; n < 3; ++n) t.ApplyAnswer(Make(Device(n)), Command("0"));
        Answer ack = Device(c.from);
        ack.flag = "3";
        ack.ip = "10.9.9.9";
        EXPECT_EQ(t.ApplyAnswer(Make(ack), c.args), AnswerOutcome::kContinue) << c.what;
        for (int n = 0; n < 3; ++n) EXPECT_EQ(FieldText(t.Slot(n).ip), Device(n).ip) << c.what;
    }
}

TEST(DeviceTable, AcknowledgementForUnknownMacChangesNothing) {
    DeviceTable t;
    t.ApplyAnswer(Make(Device(0)), Command("0"));
    Answer ack = Device(7);
    ack.flag = "3";
    EXPECT_EQ(t.ApplyAnswer(Make(ack), Command("1", Device(7).mac)), AnswerOutcome::kContinue);
    EXPECT_EQ(t.UsedCount(), 1);
}

// Without a "mac" header the answer matches every free slot: a search answer
// is not added.
TEST(DeviceTable, AnswerWithoutMac) {
    DeviceTable t;
    Answer a = Device(0);
    a.with_mac = false;
    EXPECT_EQ(t.ApplyAnswer(Make(a), Command("0")), AnswerOutcome::kContinue);
    EXPECT_EQ(t.UsedCount(), 0);
    // An acknowledgement without a MAC does not match a set command's MAC.
    t.ApplyAnswer(Make(Device(1)), Command("0"));
    a.flag = "3";
    EXPECT_EQ(t.ApplyAnswer(Make(a), Command("1", Device(1).mac)), AnswerOutcome::kContinue);
}

TEST(DeviceTable, LongIpIsCutToFifteenBytes) {
    DeviceTable t;
    Answer a = Device(0);
    a.ip = "192.168.100.2001";  // 16 characters; the first 15 are an address
    EXPECT_EQ(t.ApplyAnswer(Make(a), Command("0")), AnswerOutcome::kContinue);
    EXPECT_EQ(FieldText(t.Slot(0).ip), "192.168.100.200");
    EXPECT_EQ(t.Slot(0).ipv4[3], 200);
}

// An answer whose address does not convert is dropped with a line on
// standard error; the exchange goes on, and a garbled acknowledgement is no
// acknowledgement.
TEST(DeviceTable, GarbledIpAddressDropsOnlyThatAnswer) {
    struct Case {
        const char* ip;
        const char* flag;
    };
    for (const Case c : {Case{"192.168.1.20abcd", "1"}, Case{"not an address", "1"}, Case{"", "1"},
                         Case{"192.168.1.300", "3"}, Case{"10.0.0", "4"}}) {
        SCOPED_TRACE(std::string(c.ip) + " flag " + c.flag);
        DeviceTable t;
        const bool ack = std::string(c.flag) != "1";
        if (ack) {
            ASSERT_EQ(t.ApplyAnswer(Make(Device(0)), Command("0")), AnswerOutcome::kContinue);
        }
        Answer b = Device(0);
        b.ip = c.ip;
        b.flag = c.flag;
        b.gateway = "10.9.9.9";
        testing::internal::CaptureStderr();
        EXPECT_EQ(t.ApplyAnswer(Make(b), ack ? Command("1", b.mac) : Command("0")), AnswerOutcome::kContinue);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to parse IP address.\n");
        if (ack) {
            EXPECT_EQ(FieldText(t.Slot(0).ip), Device(0).ip);
            EXPECT_EQ(FieldText(t.Slot(0).gateway), "192.168.1.1");
        } else {
            EXPECT_EQ(t.UsedCount(), 0);
        }
        // The next device is still taken.
        EXPECT_EQ(t.ApplyAnswer(Make(Device(1)), Command("0")), AnswerOutcome::kContinue);
        EXPECT_EQ(FieldText(t.Slot(ack ? 1 : 0).mac), Device(1).mac);
    }
}

// A slot keeps 20 bytes of the MAC; a device that sends a longer MAC header
// finds its slot by those bytes, however often it answers.
TEST(DeviceTable, LongMacKeepsOneSlot) {
    DeviceTable t;
    Answer a = Device(0);
    a.mac = "00:11:22:33:44:55:66:77:88:99";
    for (int n = 0; n < 5; ++n) EXPECT_EQ(t.ApplyAnswer(Make(a), Command("0")), AnswerOutcome::kContinue);
    EXPECT_EQ(t.UsedCount(), 1);
    EXPECT_EQ(FieldText(t.Slot(0).mac), a.mac.substr(0, 20));

    // A settings command carries the MAC as the slot keeps it; the device's
    // acknowledgement with its long header counts.
    a.flag = "3";
    a.ip = "192.168.1.77";
    EXPECT_EQ(t.ApplyAnswer(Make(a), Command("1", a.mac.substr(0, 20))), AnswerOutcome::kAcknowledged);
    EXPECT_EQ(FieldText(t.Slot(0).ip), "192.168.1.77");
}

TEST(DeviceTable, LongTextsAreCutToTheirWidths) {
    DeviceTable t;
    Answer a = Device(0);
    a.mac = std::string(40, 'M');
    a.gateway = std::string(40, 'G');
    a.type = std::string(200, 'T');
    a.name = std::string(200, 'N');
    t.ApplyAnswer(Make(a), Command("0"));
    ssdp::DeviceSlot s = t.Slot(0);
    EXPECT_EQ(FieldText(s.mac), std::string(20, 'M'));
    EXPECT_EQ(FieldText(s.gateway), std::string(20, 'G'));
    EXPECT_EQ(FieldText(s.device_type), std::string(127, 'T'));
    EXPECT_EQ(FieldText(s.station_name), std::string(127, 'N'));
}

// Device n of a fleet larger than the main window's list: MACs
// 02:00:00:00:hh:ll, addresses 10.0.x.y.
Answer Fleet(int n) {
    char mac[18];
    std::snprintf(mac, sizeof mac, "02:00:00:00:%02x:%02x", (n >> 8) & 0xff, n & 0xff);
    Answer a;
    a.mac = mac;
    a.ip = "10.0." + std::to_string(n / 200) + "." + std::to_string(n % 200 + 1);
    a.location = a.ip;
    a.name = "Station" + std::to_string(n);
    return a;
}

// Up to 31 devices both tables hold the same slots; the 32nd and later ones
// only a table without a limit takes.
TEST(DeviceTableWithoutLimit, HoldsWhatTheWindowsTableHoldsAndMore) {
    DeviceTable limited;
    DeviceTable unlimited{DeviceTable::NoLimit{}};
    for (int n = 0; n < 40; ++n) {
        EXPECT_EQ(limited.ApplyAnswer(Make(Fleet(n)), Command("0")), AnswerOutcome::kContinue);
        EXPECT_EQ(unlimited.ApplyAnswer(Make(Fleet(n)), Command("0")), AnswerOutcome::kContinue);
    }
    EXPECT_EQ(limited.UsedCount(), DeviceTable::kUsableSlots);
    EXPECT_EQ(unlimited.UsedCount(), 40);
    const auto a = limited.Snapshot();
    const auto b = unlimited.Snapshot();
    for (int i = 0; i < DeviceTable::kUsableSlots; ++i) {
        EXPECT_EQ(FieldText(a[i].mac), FieldText(b[i].mac)) << i;
        EXPECT_EQ(FieldText(a[i].ip), FieldText(b[i].ip)) << i;
    }
    EXPECT_TRUE(a[31].IsFree());
    EXPECT_EQ(FieldText(b[31].mac), Fleet(31).mac);
    EXPECT_EQ(FieldText(unlimited.Slot(39).station_name), "Station39");
    EXPECT_TRUE(unlimited.Slot(40).IsFree());
    EXPECT_TRUE(unlimited.Slot(-1).IsFree());

    DeviceTable source{DeviceTable::NoLimit{}};
    source.ApplyAnswer(Make(Fleet(40)), Command("0"));
    EXPECT_FALSE(limited.Keep(source.Slot(0)));
    EXPECT_TRUE(unlimited.Keep(source.Slot(0)));
    EXPECT_EQ(unlimited.UsedCount(), 41);
}

// A thousand devices on one adapter: each once, in the order they answered,
// however often it answers, and a kept device already answered is not added
// again.
TEST(DeviceTableWithoutLimit, AThousandDevicesEachOnceInAnswerOrder) {
    constexpr int kDevices = 1000;
    DeviceTable t{DeviceTable::NoLimit{}};
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < kDevices; ++n) {
            Answer a = Fleet(n);
            if (round == 1) a.ip = "10.9.9.9";  // a later answer changes nothing
            t.ApplyAnswer(Make(a), Command("0"));
        }
    }
    EXPECT_TRUE(t.Keep(t.Slot(500)));
    const std::vector<ssdp::DeviceSlot> used = t.UsedSlots();
    ASSERT_EQ(used.size(), static_cast<std::size_t>(kDevices));
    EXPECT_EQ(t.UsedCount(), kDevices);
    for (int n = 0; n < kDevices; ++n) {
        ASSERT_EQ(FieldText(used[n].mac), Fleet(n).mac) << n;
        ASSERT_EQ(FieldText(used[n].ip), Fleet(n).ip) << n;
    }
}

// A settings command's acknowledgement finds its device by MAC wherever it
// sits: one that answered a search and one kept from a list, both beyond the
// window's 31 slots.
TEST(DeviceTableWithoutLimit, AcknowledgementFindsItsDeviceBeyondThirtyOne) {
    DeviceTable t{DeviceTable::NoLimit{}};
    for (int n = 0; n < 35; ++n) t.ApplyAnswer(Make(Fleet(n)), Command("0"));
    DeviceTable list{DeviceTable::NoLimit{}};
    for (int n = 35; n < 45; ++n) list.ApplyAnswer(Make(Fleet(n)), Command("0"));
    for (const ssdp::DeviceSlot& s : list.UsedSlots()) ASSERT_TRUE(t.Keep(s));

    for (const int n : {33, 44, 2}) {
        Answer ack = Fleet(n);
        ack.flag = "4";
        ack.ip = "192.168.1." + std::to_string(n);
        EXPECT_EQ(t.ApplyAnswer(Make(ack), Command("3", Fleet(n).mac)), AnswerOutcome::kAcknowledged) << n;
        EXPECT_EQ(FieldText(t.Slot(n).ip), ack.ip) << n;
    }
    EXPECT_EQ(FieldText(t.Slot(43).ip), Fleet(43).ip);
    EXPECT_EQ(t.UsedCount(), 45);
}

// Clear forgets every device, its MAC included: a device answering after it
// takes the first slot, and an acknowledgement of a forgotten device counts
// for nothing.
TEST(DeviceTableWithoutLimit, ClearForgetsEveryDevice) {
    DeviceTable t{DeviceTable::NoLimit{}};
    for (int n = 0; n < 40; ++n) t.ApplyAnswer(Make(Fleet(n)), Command("0"));
    t.Clear();
    EXPECT_EQ(t.UsedCount(), 0);
    EXPECT_TRUE(t.UsedSlots().empty());
    EXPECT_TRUE(t.Slot(0).IsFree());

    t.ApplyAnswer(Make(Fleet(39)), Command("0"));
    EXPECT_EQ(FieldText(t.Slot(0).mac), Fleet(39).mac);
    Answer ack = Fleet(5);
    ack.flag = "3";
    EXPECT_EQ(t.ApplyAnswer(Make(ack), Command("1", Fleet(5).mac)), AnswerOutcome::kContinue);
    ack = Fleet(39);
    ack.flag = "3";
    ack.ip = "10.1.1.1";
    EXPECT_EQ(t.ApplyAnswer(Make(ack), Command("1", Fleet(39).mac)), AnswerOutcome::kAcknowledged);
    EXPECT_EQ(FieldText(t.Slot(0).ip), "10.1.1.1");
    EXPECT_EQ(t.UsedCount(), 1);
}

// Answers that are dropped (a garbled address, no MAC, no location) leave
// no gap: the next device takes the next slot and is found by its MAC.
TEST(DeviceTableWithoutLimit, DroppedAnswersLeaveNoGap) {
    DeviceTable t{DeviceTable::NoLimit{}};
    t.ApplyAnswer(Make(Fleet(0)), Command("0"));
    Answer garbled = Fleet(1);
    garbled.ip = "not an address";
    testing::internal::CaptureStderr();
    t.ApplyAnswer(Make(garbled), Command("0"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to parse IP address.\n");
    Answer no_mac = Fleet(2);
    no_mac.with_mac = false;
    t.ApplyAnswer(Make(no_mac), Command("0"));
    Answer no_location = Fleet(3);
    no_location.location = "";
    t.ApplyAnswer(Make(no_location), Command("0"));
    t.ApplyAnswer(Make(Fleet(4)), Command("0"));

    EXPECT_EQ(t.UsedCount(), 2);
    ASSERT_EQ(t.UsedSlots().size(), 2u);
    EXPECT_EQ(FieldText(t.Slot(1).mac), Fleet(4).mac);
    EXPECT_TRUE(t.Slot(2).IsFree());
    Answer ack = Fleet(4);
    ack.flag = "3";
    ack.ip = "10.1.1.4";
    EXPECT_EQ(t.ApplyAnswer(Make(ack), Command("1", Fleet(4).mac)), AnswerOutcome::kAcknowledged);
    EXPECT_EQ(FieldText(t.Slot(1).ip), "10.1.1.4");
    // The garbled device answering soundly later is taken after the others.
    t.ApplyAnswer(Make(Fleet(1)), Command("0"));
    EXPECT_EQ(FieldText(t.Slot(2).mac), Fleet(1).mac);
}

// A slot keeps 20 bytes of the MAC in both tables; a longer MAC header
// finds the same slot by them.
TEST(DeviceTableWithoutLimit, LongMacKeepsOneSlot) {
    DeviceTable t{DeviceTable::NoLimit{}};
    Answer a = Fleet(7);
    a.mac = "02:00:00:00:00:07:66:77:88:99";
    for (int n = 0; n < 3; ++n) t.ApplyAnswer(Make(a), Command("0"));
    EXPECT_EQ(t.UsedCount(), 1);
    EXPECT_TRUE(t.Keep(t.Slot(0)));
    EXPECT_EQ(t.UsedCount(), 1);
    a.flag = "3";
    EXPECT_EQ(t.ApplyAnswer(Make(a), Command("1", a.mac.substr(0, 20))), AnswerOutcome::kAcknowledged);
}

TEST(DiscoveryArguments, Commands) {
    EXPECT_TRUE(Command("1").IsSettingCommand());
    EXPECT_TRUE(Command("3").IsSettingCommand());
    EXPECT_FALSE(Command("0").IsSettingCommand());
    EXPECT_FALSE(Command("2").IsSettingCommand());
    EXPECT_FALSE(Command("").IsSettingCommand());
    EXPECT_EQ(Command("x").Command(), -1);
}

// The exchange writes the table on its thread while the window reads it.
TEST(DeviceTableThreads, WriterAndReaders) {
    DeviceTable t;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            auto snapshot = t.Snapshot();
            for (const ssdp::DeviceSlot& s : snapshot) {
                // A used slot is always whole.
                if (!s.IsFree()) {
                    EXPECT_FALSE(FieldText(s.mac).empty());
                }
            }
        }
    });
    for (int round = 0; round < 50; ++round) {
        t.Clear();
        for (int n = 0; n < 31; ++n) t.ApplyAnswer(Make(Device(n)), Command("0"));
    }
    done = true;
    reader.join();
    EXPECT_EQ(t.UsedCount(), 31);
}

// A table without a limit grows on the exchange's thread while another
// thread reads it.
TEST(DeviceTableThreads, UnlimitedTableGrowsWhileRead) {
    DeviceTable t{DeviceTable::NoLimit{}};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            for (const ssdp::DeviceSlot& s : t.UsedSlots()) EXPECT_FALSE(FieldText(s.mac).empty());
            (void)t.Slot(t.UsedCount() - 1);
            (void)t.Snapshot();
        }
    });
    for (int round = 0; round < 5; ++round) {
        t.Clear();
        for (int n = 0; n < 300; ++n) t.ApplyAnswer(Make(Fleet(n)), Command("0"));
    }
    done = true;
    reader.join();
    EXPECT_EQ(t.UsedCount(), 300);
}

}  // namespace
