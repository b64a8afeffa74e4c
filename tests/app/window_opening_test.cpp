// Opening a debug window from the main window: the free-host search and the
// address checks on their own, then the main window in a private network
// (host and devices namespaces joined by a veth pair) with a scripted ARP
// probe, fake discovery devices and fake Modbus devices.

#include "app/varnel_dlg.h"
#include "app/window_opening.h"
#include "device/frame/debug_window_frame.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "platform/ipv4_interfaces.h"
#include "platform/qt/message_box.h"
#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/support/qt_app.h"
#include "tests/app/network_test_environment.h"
#include "tests/support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

namespace {

using fake_discovery::FakeDevice;
using platform::BoxRequest;
using platform::BoxResult;
using std::chrono::milliseconds;

platform::Ipv4 Ip(const char* text) { return *platform::ParseIpv4(text); }

// --- the free-host search and the address checks ---

TEST(FreeHostSearch, OwnNumberFirstThenTenUpAndAnErrorEndsIt) {
    struct Case {
        const char* name;
        std::uint8_t own;
        std::vector<int> taken;  // host numbers a station answers for
        int error_host;          // this one fails with EIO (0: none)
        int code;
        const char* candidate;
        std::vector<int> asked;  // in order; empty: not checked
    };
    std::vector<int> all_taken;
    for (int h = 0; h < 256; ++h) all_taken.push_back(h);
    std::vector<int> asked_all = {7};
    for (int h = 10; h <= 229; ++h) asked_all.push_back(h);
    const Case cases[] = {
        {"own number free", 7, {}, 0, platform::kArpNoAnswer, "172.31.100.7", {7}},
        {"own taken, first free from 10", 7, {7, 10, 11}, 0, platform::kArpNoAnswer, "172.31.100.12", {7, 10, 11, 12}},
        {"own number 0 is skipped", 0, {}, 0, platform::kArpNoAnswer, "172.31.100.10", {10}},
        {"own number 255 is skipped", 255, {10}, 0, platform::kArpNoAnswer, "172.31.100.11", {10, 11}},
        {"every number taken", 7, all_taken, 0, platform::kArpAnswered, "0.0.0.0", asked_all},
        {"an error ends the search", 7, {7, 10}, 11, EIO, "172.31.100.11", {7, 10, 11}},
        {"an error on the own number", 7, {}, 7, EIO, "172.31.100.7", {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> asked;
        const auto probe = [&](platform::Ipv4 target, platform::StopToken) {
            const int host = opening::Bytes(target)[3];
            EXPECT_EQ(platform::FormatIpv4(target).rfind("172.31.100.", 0), 0u);
            asked.push_back(host);
            if (host == c.error_host) return EIO;
            return std::find(c.taken.begin(), c.taken.end(), host) != c.taken.end() ? platform::kArpAnswered
                                                                                    : platform::kArpNoAnswer;
        };
        const opening::FreeHost found = opening::FindFreeHost({172, 31, 100, 20}, c.own, probe, {});
        EXPECT_EQ(found.code, c.code);
        if (c.code != platform::kArpAnswered) {
            EXPECT_EQ(platform::FormatIpv4(found.candidate), c.candidate);
        }
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(FreeHostSearch, AStopEndsItWithoutAnotherRequest) {
    platform::StopSource stop;
    int asked = 0;
    const auto probe = [&](platform::Ipv4, platform::StopToken) {
        if (++asked == 3) stop.request_stop();
        return platform::kArpAnswered;
    };
    const opening::FreeHost found = opening::FindFreeHost({172, 31, 100, 20}, 7, probe, stop.get_token());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(found.code, ECANCELED);
}

TEST(OpeningChecks, UnicastDeviceAddressesAndTheAdaptersNetworks) {
    EXPECT_TRUE(opening::IsUnicastDeviceAddress({192, 0, 2, 10}));
    EXPECT_TRUE(opening::IsUnicastDeviceAddress({1, 0, 0, 1}));
    EXPECT_TRUE(opening::IsUnicastDeviceAddress({223, 255, 255, 1}));
    EXPECT_TRUE(opening::IsUnicastDeviceAddress({240, 0, 0, 1}));
    for (std::uint8_t first : {0, 127, 224, 231, 239, 255}) {
        EXPECT_FALSE(opening::IsUnicastDeviceAddress({first, 1, 2, 3})) << int(first);
    }

    hostnet::AdapterRecord adapter;
    adapter.address_count = 2;
    adapter.addresses[0] = Ip("10.1.2.3");
    adapter.addresses[1] = Ip("192.0.2.1");
    adapter.addresses[2] = Ip("172.31.100.1");  // beyond the count
    EXPECT_TRUE(opening::SharesNetwork(adapter, {10, 1, 2, 200}));
    EXPECT_TRUE(opening::SharesNetwork(adapter, {192, 0, 2, 1}));
    EXPECT_FALSE(opening::SharesNetwork(adapter, {192, 0, 3, 1}));
    EXPECT_FALSE(opening::SharesNetwork(adapter, {172, 31, 100, 20}));
    adapter.address_count = 0;
    EXPECT_FALSE(opening::SharesNetwork(adapter, {10, 1, 2, 200}));
}

// --- the main window ---

// The ARP probe the opening and the ARP-table check use: answers by script,
// keeps every target asked for.
struct ScriptedArp {
    std::mutex m;
    std::vector<std::string> asked;
    std::vector<std::string> taken;  // answered
    int error = 0;                   // every target not taken fails with this, when set
    std::vector<std::string> errors;
    milliseconds delay{0};

    std::vector<std::string> Asked() {
        std::lock_guard lock(m);
        return asked;
    }
};

class WindowOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::App();
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        RIGSET_NETNS_REQUIRE(net_, error);
        discovery_ = std::make_unique<fake_discovery::FakeDiscoveryResponder>(net_->Devices(), net_->DeviceAddress());
        in_host_.emplace(net_->Host());
        ASSERT_TRUE(in_host_->Entered());
        env_ = test_support::NetworkTestEnvironment(dir_.path());
        env_.timings.secondary_box_pause = milliseconds(5);
        env_.timings.secondary_settle = milliseconds(5);
        auto arp = arp_;
        env_.arp_probe = [arp](const platform::ArpProbeRequest& r, platform::StopToken stop) {
            const std::string target = platform::FormatIpv4(r.target);
            platform::ArpProbeResult result;
            milliseconds delay;
            {
                std::lock_guard lock(arp->m);
                arp->asked.push_back(target);
                delay = arp->delay;
                const bool taken = std::find(arp->taken.begin(), arp->taken.end(), target) != arp->taken.end();
                const bool fails = std::find(arp->errors.begin(), arp->errors.end(), target) != arp->errors.end();
                result.code = taken ? platform::kArpAnswered : fails ? arp->error : platform::kArpNoAnswer;
            }
            if (delay.count() > 0 && !platform::SleepFor(stop, delay)) result.code = ECANCELED;
            return result;
        };
        // No station in the neighbour table: the ARP-table check passes.
        env_.neighbours = [](std::vector<platform::Ipv4Neighbour>& rows) {
            rows.clear();
            return 0;
        };
        box_script_.emplace([this](const BoxRequest& r) {
            boxes_.push_back(r);
            if (r.buttons != platform::BoxButtons::YesNo) return BoxResult::Ok;
            return answer_ ? *answer_ : BoxResult::Yes;
        });
    }

    void TearDown() override {
        if (dlg_) dlg_->OnCancel();
        dlg_.reset();
        box_script_.reset();
        modbus_.clear();
        in_host_.reset();
    }

    // A discovery device and, unless `modbus` is false, a Modbus device
    // behind its address in the devices' namespace.
    void AddDevice(const std::string& mac, const std::string& ip, const std::string& type = "TALOS_GRA_ONE",
                   bool modbus = true) {
        FakeDevice d;
        d.mac = mac;
        d.ip = ip;
        d.device_type = type;
        d.usn = "uuid:" + mac;
        discovery_->AddDevice(d);
        if (!modbus) return;
        std::string error;
        if (platform::Ipv4 address = Ip(ip.c_str()); address != net_->DeviceAddress()) {
            ASSERT_TRUE(net_->AddDeviceAddress(ip + "/24", &error)) << error;
        }
        platform::NetNamespace::Scope in_devices(net_->Devices());
        ASSERT_TRUE(in_devices.Entered());
        auto device = std::make_unique<fakes::FakeModbusDevice>(fakes::ModelRegisterMap(fakes::FakeModel::Io16));
        ASSERT_TRUE(device->Start(ip, 50002)) << device->ErrorText();
        modbus_.push_back(std::move(device));
    }

    void OpenMainWindow() {
        std::string error;
        ASSERT_TRUE(discovery_->Start(&error)) << error;
        dlg_ = std::make_unique<CVarnelDlg>(env_);
        dlg_->OnInitDialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->adapter_combo_->count() > 0; }, 30000));
        dlg_->search_button_->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->search_button_->isEnabled(); }, 30000));
        ASSERT_GT(dlg_->device_list_->rowCount(), 0);
    }

    int RowOf(const std::string& mac) const {
        for (int r = 0; r < dlg_->device_list_->rowCount(); ++r)
            if (dlg_->device_list_->item(r, 1)->text().toStdString() == mac) return r;
        return -1;
    }

    // Selects the device and waits until the command thread has taken it.
    bool Select(const std::string& mac) {
        const int row = RowOf(mac);
        if (row < 0) return false;
        dlg_->device_list_->selectRow(row);
        return QTest::qWaitFor([&] { return ProcessConnectionInfo().Get().mac == mac; }, 30000);
    }

    device::DebugWindowFrame* WindowAt(CVarnelDlg::WindowClass cls, int place) {
        return qobject_cast<device::DebugWindowFrame*>(dlg_->Place(cls, place).window.data());
    }

    // Clicks the debug button of the selected device and waits until the
    // opening has ended.
    bool ClickDebug() {
        if (!QTest::qWaitFor([&] { return dlg_->debug_button_->isEnabled(); }, 30000)) return false;
        dlg_->debug_button_->click();
        return QTest::qWaitFor([&] { return !dlg_->OpeningBusy(); }, 30000);
    }

    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const BoxRequest& b : boxes_) out.push_back(b.caption);
        return out;
    }

    test_support::TempDir dir_;
    std::unique_ptr<netns_fixture::VethPair> net_;
    std::unique_ptr<fake_discovery::FakeDiscoveryResponder> discovery_;
    std::vector<std::unique_ptr<fakes::FakeModbusDevice>> modbus_;
    std::optional<platform::NetNamespace::Scope> in_host_;
    std::shared_ptr<ScriptedArp> arp_ = std::make_shared<ScriptedArp>();
    MainWindowEnvironment env_;
    std::unique_ptr<CVarnelDlg> dlg_;
    std::vector<BoxRequest> boxes_;
    std::optional<BoxResult> answer_;
    std::optional<platform::ScopedMessageBoxScript> box_script_;

    // An opening that ends with its boxes (captions, the last box's text),
    // opens no window and adds no address.
    struct RefusedOpening {
        const char* mac;
        std::vector<std::string> captions;
        std::string text;
    };
    template <std::size_t N>
    void ExpectRefusedOpenings(const RefusedOpening (&cases)[N]) {
        for (const RefusedOpening& c : cases) {
            SCOPED_TRACE(c.mac);
            boxes_.clear();
            ASSERT_TRUE(Select(c.mac));
            ASSERT_TRUE(ClickDebug());
            EXPECT_EQ(Captions(), c.captions);
            if (!boxes_.empty()) {
                EXPECT_EQ(boxes_.back().text, c.text);
            }
            EXPECT_EQ(dlg_->Place(CVarnelDlg::kDigitalIoWindows, 0).window, nullptr);
            EXPECT_EQ(hostnet::ProcessAdapterTable().Record(0)->address_count, 1);
        }
    }
};

TEST_F(WindowOpeningTest, SameNetworkOpensWithoutAQuestionConnectsAndReusesPlacesAfterAClose) {
    AddDevice("00:11:22:33:44:01", "192.0.2.2");
    AddDevice("00:11:22:33:44:02", "192.0.2.3");
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    ASSERT_TRUE(Select("00:11:22:33:44:01"));
    ASSERT_TRUE(ClickDebug());
    EXPECT_TRUE(boxes_.empty()) << Captions().front();
    // Only the ARP-table check's request, to the device.
    EXPECT_EQ(arp_->Asked(), std::vector<std::string>{"192.0.2.2"});

    device::DebugWindowFrame* first = WindowAt(CVarnelDlg::kDigitalIoWindows, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dlg_->Place(CVarnelDlg::kDigitalIoWindows, 0).mac, "00:11:22:33:44:01");
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), nullptr);  // a window of its own
    EXPECT_FALSE(dlg_->debug_button_->isEnabled());
    // The window's own copy: the device, the main window's language.
    EXPECT_EQ(first->Info().device_ip, "192.0.2.2");
    EXPECT_EQ(first->Info().mac, "00:11:22:33:44:01");
    EXPECT_EQ(first->LanguageIndex(), Language::English);
    EXPECT_EQ(first->Link()->IpText(), "192.0.2.2");
    EXPECT_EQ(first->Link()->DeviceTypeText(), "TALOS_GRA_ONE");
    // The 16/16 window captions itself in Chinese whatever the language.
    EXPECT_EQ(first->windowTitle().toStdString(), "TALOS_GRA_ONE调试窗口");
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->State() == LinkState::Poll; }, 30000));
    EXPECT_GT(modbus_[0]->RequestCount(), 5u);
    // The button stays off while the window is open.
    QTest::qWait(100);
    EXPECT_FALSE(dlg_->debug_button_->isEnabled());

    // A second device of the family takes place 1.
    ASSERT_TRUE(Select("00:11:22:33:44:02"));
    ASSERT_TRUE(ClickDebug());
    device::DebugWindowFrame* second = WindowAt(CVarnelDlg::kDigitalIoWindows, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->State() == LinkState::Poll; }, 30000));

    // The first window closes; the next opening of the family reuses place 0.
    first->close();
    ASSERT_TRUE(Select("00:11:22:33:44:01"));
    ASSERT_TRUE(ClickDebug());
    device::DebugWindowFrame* again = WindowAt(CVarnelDlg::kDigitalIoWindows, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(WindowAt(CVarnelDlg::kDigitalIoWindows, 1), second);
    EXPECT_EQ(WindowAt(CVarnelDlg::kDigitalIoWindows, 2), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->State() == LinkState::Poll; }, 30000));
    EXPECT_TRUE(boxes_.empty());

    // The main window's closing closes every window promptly.
    const auto t0 = std::chrono::steady_clock::now();
    dlg_->OnCancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, milliseconds(1000));
    EXPECT_FALSE(again->isVisible());
    EXPECT_FALSE(second->SessionRunning());
}

TEST_F(WindowOpeningTest, AnotherNetworkAsksAndNoLeavesEverythingAsItWas) {
    AddDevice("00:11:22:33:44:01", "172.31.100.20", "TALOS_GRA_ONE", false);
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    ASSERT_TRUE(Select("00:11:22:33:44:01"));
    answer_ = BoxResult::No;
    ASSERT_TRUE(ClickDebug());
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].caption, "Subnet Mismatch");
    EXPECT_EQ(boxes_[0].text,
              "Do you want to automatically add a secondary IP address? \n This operation requires administrator "
              "privileges.");
    EXPECT_EQ(boxes_[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Warning);
    EXPECT_EQ(boxes_[1].caption, "Allocation Canceled");
    EXPECT_EQ(boxes_[1].text, "The user canceled the allocation of the secondary IP address.");
    EXPECT_EQ(boxes_[1].icon, platform::BoxIcon::Information);
    EXPECT_TRUE(arp_->Asked().empty());
    EXPECT_EQ(hostnet::ProcessAdapterTable().Record(0)->address_count, 1);
    EXPECT_EQ(dlg_->Place(CVarnelDlg::kDigitalIoWindows, 0).window, nullptr);
}

TEST_F(WindowOpeningTest, AnotherNetworkYesAddsAFreeHostNumberAndTheWindowConnects) {
    AddDevice("00:11:22:33:44:01", "172.31.100.20");
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    ASSERT_TRUE(Select("00:11:22:33:44:01"));
    {
        // The adapter's own host number (1) is taken in the device's network.
        std::lock_guard lock(arp_->m);
        arp_->taken = {"172.31.100.1", "172.31.100.10"};
    }
    ASSERT_TRUE(ClickDebug());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Subnet Mismatch", "Adding Secondary IP Address"}));
    EXPECT_EQ(arp_->Asked(),
              (std::vector<std::string>{"172.31.100.1", "172.31.100.10", "172.31.100.11", "172.31.100.20"}));
    const auto record = hostnet::ProcessAdapterTable().Record(0);
    ASSERT_EQ(record->address_count, 2);
    EXPECT_EQ(record->addresses[1], Ip("172.31.100.11"));
    device::DebugWindowFrame* window = WindowAt(CVarnelDlg::kDigitalIoWindows, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->State() == LinkState::Poll; }, 30000));
}

// The box says that the window opens by itself once the address is added:
// it does, while the box still waits for its OK.
TEST_F(WindowOpeningTest, AnotherNetworkOpensTheWindowWithoutWaitingForTheAddingBox) {
    AddDevice("00:11:22:33:44:01", "172.31.100.20");
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    ASSERT_TRUE(Select("00:11:22:33:44:01"));
    // Real boxes from here on, answered only where this test clicks.
    box_script_.reset();
    const auto visible_box = [](const char* caption) -> QMessageBox* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->windowTitle() == QString::fromUtf8(caption)) return box;
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->debug_button_->isEnabled(); }, 30000));
    dlg_->debug_button_->click();
    QMessageBox* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (question = visible_box("Subnet Mismatch")) != nullptr; }, 30000));
    question->button(QMessageBox::Yes)->click();

    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowAt(CVarnelDlg::kDigitalIoWindows, 0) != nullptr; }, 30000));
    EXPECT_NE(visible_box("Adding Secondary IP Address"), nullptr);
    EXPECT_EQ(hostnet::ProcessAdapterTable().LastAddress(0), Ip("172.31.100.1"));
    device::DebugWindowFrame* window = WindowAt(CVarnelDlg::kDigitalIoWindows, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->State() == LinkState::Poll; }, 30000));
}

// The address added for a device in another network goes while its window
// is open (NetworkManager, or the user): the window's reconnect adds it
// again through the network helper and connects.
TEST_F(WindowOpeningTest, AReconnectAddsAgainTheAddressThatWent) {
    AddDevice("00:11:22:33:44:01", "172.31.100.20");
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    ASSERT_TRUE(Select("00:11:22:33:44:01"));
    ASSERT_TRUE(ClickDebug());
    device::DebugWindowFrame* window = WindowAt(CVarnelDlg::kDigitalIoWindows, 0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->State() == LinkState::Poll; }, 30000));
    const platform::Ipv4 added = Ip("172.31.100.1");
    ASSERT_NE(platform::InterfaceIndexOfAddress(added), 0);

    ASSERT_EQ(net_->Host().RunProgram({"ip", "address", "del", "172.31.100.1/24", "dev", "rig0"}), 0);
    ASSERT_EQ(platform::InterfaceIndexOfAddress(added), 0);
    boxes_.clear();
    modbus_[0]->DropConnections();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->State() != LinkState::Poll; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->State() == LinkState::Poll && platform::InterfaceIndexOfAddress(added) != 0; }, 30000));
    EXPECT_EQ(Captions(), std::vector<std::string>{});
}

// Where the network helper refuses or cannot be run, the box says why in
// words: a public network the real helper refuses, and a probe the user
// may not run.
TEST_F(WindowOpeningTest, TheNetworkHelpersProblemIsShownInWords) {
    AddDevice("00:11:22:33:44:01", "198.18.2.20", "TALOS_GRA_ONE", false);
    AddDevice("00:11:22:33:44:02", "198.18.3.20", "TALOS_GRA_ONE", false);
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    {
        std::lock_guard lock(arp_->m);
        arp_->error = EACCES;
        arp_->errors = {"198.18.3.1"};
    }
    const RefusedOpening cases[] = {
        {"00:11:22:33:44:01",
         {"Subnet Mismatch", "Add Failed"},
         "No address was added: the network is a public one; an administrator may allow it in "
         "/etc/rigset/net-helper.conf."},
        {"00:11:22:33:44:02",
         {"Subnet Mismatch", "Configuration Error"},
         "You may not change network settings: ask an administrator to add you to the group rigset (sudo adduser "
         "$USER rigset), then log in again."},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedOpenings(cases));
}

TEST_F(WindowOpeningTest, RefusalsEndTheOpeningWithTheirBoxAndOpenNothing) {
    AddDevice("00:11:22:33:44:01", "203.0.113.20", "TALOS_GRA_ONE", false);
    AddDevice("00:11:22:33:44:02", "198.18.0.20", "TALOS_GRA_ONE", false);
    AddDevice("00:11:22:33:44:03", "198.18.1.20", "TALOS_GRA_ONE", false);
    AddDevice("00:11:22:33:44:04", "224.1.2.3", "TALOS_GRA_ONE", false);
    AddDevice("00:11:22:33:44:05", "127.0.0.9", "TALOS_GRA_ONE", false);
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    {
        std::lock_guard lock(arp_->m);
        for (int h = 0; h < 256; ++h) arp_->taken.push_back("203.0.113." + std::to_string(h));
        arp_->taken.push_back("198.18.0.1");
        arp_->error = 5;
        arp_->errors = {"198.18.0.10"};
    }
    const RefusedOpening cases[] = {
        {"00:11:22:33:44:01",
         {"Subnet Mismatch", "Add Failed"},
         "Failed to automatically add the secondary IP address. \nPlease add it manually."},
        {"00:11:22:33:44:02", {"Subnet Mismatch", "Configuration Error"}, "SendARP() failed, error code: 5."},
        {"00:11:22:33:44:04",
         {"Configuration Error"},
         "Invalid configuration: IP address cannot be a multicast address!"},
        {"00:11:22:33:44:05",
         {"Configuration Error"},
         "Invalid configuration: IP address cannot be in the 127.x.x.x range!"},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedOpenings(cases));

    // The adapter's record is full: the kernel is not even asked, the
    // opening shows "Add Failed" and opens nothing.
    for (int i = 1; i < hostnet::kMaxAdapterAddresses; ++i) {
        ASSERT_TRUE(hostnet::ProcessAdapterTable().AppendAddress(0, platform::MakeIpv4(10, 77, 0, 1)));
    }
    boxes_.clear();
    ASSERT_TRUE(Select("00:11:22:33:44:03"));
    ASSERT_TRUE(ClickDebug());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Subnet Mismatch", "Add Failed"}));
    EXPECT_EQ(dlg_->Place(CVarnelDlg::kDigitalIoWindows, 0).window, nullptr);

    // An adapter without an IPv4 address.
    hostnet::AdapterRecord bare;
    bare.description = "veth";
    hostnet::ProcessAdapterTable().Assign({bare});
    boxes_.clear();
    dlg_->OpenDebugWindow();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Invalid Network Adapter Selection");
    EXPECT_EQ(boxes_[0].text, "Please select a different network adapter!");
    EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Warning);
}

TEST_F(WindowOpeningTest, TheMainWindowRepaintsDuringTheSearchAndClosesPromptlyInIt) {
    AddDevice("00:11:22:33:44:01", "172.31.100.20", "TALOS_GRA_ONE", false);
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    ASSERT_TRUE(Select("00:11:22:33:44:01"));
    {
        std::lock_guard lock(arp_->m);
        arp_->delay = milliseconds(40);
        arp_->taken = {"172.31.100.1"};
        for (int h = 10; h <= 229; ++h) arp_->taken.push_back("172.31.100." + std::to_string(h));
    }
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->debug_button_->isEnabled(); }, 30000));
    dlg_->debug_button_->click();
    ASSERT_TRUE(dlg_->OpeningBusy());
    // The event loop goes on while the requests wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arp_->Asked().size() >= 5; }, 30000));
    EXPECT_GT(ticks, 10);
    EXPECT_TRUE(dlg_->OpeningBusy());
    // A second click while it runs starts nothing.
    dlg_->OpenDebugWindow();

    const auto t0 = std::chrono::steady_clock::now();
    dlg_->OnCancel();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, milliseconds(1000));
    EXPECT_FALSE(dlg_->OpeningBusy());
    const auto asked = arp_->Asked().size();
    QTest::qWait(100);
    EXPECT_EQ(arp_->Asked().size(), asked);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Subnet Mismatch"});
    EXPECT_EQ(dlg_->Place(CVarnelDlg::kDigitalIoWindows, 0).window, nullptr);
}

TEST_F(WindowOpeningTest, ADoubleClickOpensTheRowItLandsOn) {
    AddDevice("00:11:22:33:44:01", "192.0.2.2");
    AddDevice("00:11:22:33:44:02", "192.0.2.3");
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    ASSERT_TRUE(Select("00:11:22:33:44:01"));
    // The first click of the double click selects the other row; the
    // command thread has not followed yet when the double click arrives.
    const int row = RowOf("00:11:22:33:44:02");
    dlg_->device_list_->selectRow(row);
    dlg_->OnDeviceListDblClk(row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg_->OpeningBusy(); }, 30000));
    device::DebugWindowFrame* window = WindowAt(CVarnelDlg::kDigitalIoWindows, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Info().mac, "00:11:22:33:44:02");
    EXPECT_EQ(window->Info().device_ip, "192.0.2.3");
    EXPECT_EQ(dlg_->Place(CVarnelDlg::kDigitalIoWindows, 0).mac, "00:11:22:33:44:02");
}

// Enter and keypad Enter on the device list open the selected device as a
// double click does.
TEST_F(WindowOpeningTest, EnterOrKeypadEnterOnTheListOpensTheSelectedRow) {
    AddDevice("00:11:22:33:44:01", "192.0.2.2");
    AddDevice("00:11:22:33:44:02", "192.0.2.3");
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    struct Case {
        const char* mac;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int place;
    };
    const Case cases[] = {{"00:11:22:33:44:01", Qt::Key_Return, Qt::NoModifier, 0},
                          {"00:11:22:33:44:02", Qt::Key_Enter, Qt::KeypadModifier, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        ASSERT_TRUE(Select(c.mac));
        QTest::keyClick(dlg_->device_list_, c.key, c.modifiers);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return WindowAt(CVarnelDlg::kDigitalIoWindows, c.place) != nullptr; }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg_->OpeningBusy(); }, 30000));
        EXPECT_EQ(WindowAt(CVarnelDlg::kDigitalIoWindows, c.place)->Info().mac, c.mac);
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(WindowOpeningTest, EachFamilyOpensItsOwnWindowClassTheMotorDriverWithItsSubModel) {
    AddDevice("00:11:22:33:44:01", "192.0.2.5", "VOR_L42_MBTCP", false);
    AddDevice("00:11:22:33:44:02", "192.0.2.6", "PELIK_RUNAR_MBTCP", false);
    AddDevice("00:11:22:33:44:03", "192.0.2.7", "TALOS_MIV_ONE_MBTCP", false);
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    answer_ = BoxResult::No;  // nobody listens there: the windows stop asking
    struct Case {
        const char* mac;
        CVarnelDlg::WindowClass table;
        const char* dialog_id;
        const char* caption;
        int sub_model;
    };
    const Case cases[] = {
        {"00:11:22:33:44:01", CVarnelDlg::kMotorDriverWindows, "143", "VOR_L42_MBTCP Debug Window", 2},
        {"00:11:22:33:44:02", CVarnelDlg::kEncoderWindows, "146", "PELIK_RUNAR_MBTCP Debug Window", 0},
        {"00:11:22:33:44:03", CVarnelDlg::kMixedIoWindows, "140", "TALOS_MIV_ONE_MBTCP Debug Window", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        ASSERT_TRUE(Select(c.mac));
        ASSERT_TRUE(ClickDebug());
        device::DebugWindowFrame* window = WindowAt(c.table, 0);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName().toStdString(), c.dialog_id);
        EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(window->Info().motor_sub_model, c.sub_model);
        EXPECT_EQ(dlg_->Place(c.table, 0).mac, c.mac);
        EXPECT_EQ(dlg_->Place(CVarnelDlg::kDigitalIoWindows, 0).window, nullptr);
    }
}

}  // namespace
