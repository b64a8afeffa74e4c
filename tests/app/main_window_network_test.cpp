// The main window against fake devices in private network namespaces: the
// window runs in a "host" namespace joined by a veth pair to the devices'
// namespace, so nothing it sends leaves the test.

#include "app/command_state.h"
#include "app/ip_address_edit.h"
#include "app/varnel_dlg.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "discovery/device_name_codec.h"
#include "platform/dbus/firewalld_client.h"
#include "platform/qt/message_box.h"
#include "platform/worker.h"
#include "tests/fakes/arp/fake_arp_stations.h"
#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/firewalld/private_bus.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/support/qt_app.h"
#include "tests/app/main_window_network_fixture.h"
#include "tests/app/network_test_environment.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using fake_discovery::FakeDevice;
using fake_discovery::FakeDiscoveryResponder;
using platform::BoxRequest;
using platform::BoxResult;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

platform::Ipv4 Ip(const char* text) { return *platform::ParseIpv4(text); }

TEST_F(MainWindowNetworkTest, AdapterListShowsTheVethWithItsLastAddressAndSearchesListenThere) {
    std::string error;
    ASSERT_TRUE(net_->AddHostAddress("192.0.2.7/24", &error)) << error;
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_EQ(dlg_->adapter_combo_->count(), 1);
    EXPECT_EQ(dlg_->adapter_combo_->itemText(0), "192.0.2.7 | veth");
    EXPECT_EQ(dlg_->adapter_combo_->currentIndex(), 0);
    EXPECT_EQ(dlg_->AdapterCount(), 1);

    ASSERT_TRUE(Search());
    EXPECT_EQ(LocalSocketAddress().load(), Ip("192.0.2.7"));
    EXPECT_EQ(ProcessConnectionInfo().Get().local_address, "192.0.2.7");
    EXPECT_EQ(SelectedAdapterIndex().load(), 0);
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindowNetworkTest, SearchListsTheDevicesWithDecodedStationNames) {
    const DeviceNameCodec codec;
    const DeviceNameResult encoded = codec.Encode("泵站一");
    ASSERT_TRUE(encoded.success) << encoded.status;
    FakeDevice named = Device("00:11:22:33:44:01", "192.0.2.10");
    named.station_name = encoded.text;
    named.firmware_version = "1.0.3";
    FakeDevice motor = Device("00:11:22:33:44:02", "192.0.2.11", "VOR_K40_MBTCP");
    motor.gateway = "192.0.2.1";
    motor.station_name = "xn--";  // does not decode: shown as received
    StartDevices({named, motor});
    Open();
    ASSERT_TRUE(Search());

    ASSERT_EQ(dlg_->device_list_->rowCount(), 2);
    const int row_of_named = RowOf("00:11:22:33:44:01");
    const int row_of_motor = RowOf("00:11:22:33:44:02");
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(1, 0), "2");
    EXPECT_EQ(Cell(row_of_named, 2), "192.0.2.10");
    EXPECT_EQ(Cell(row_of_named, 3), "192.0.2.254");
    EXPECT_EQ(Cell(row_of_named, 4), "255.255.255.0");
    EXPECT_EQ(Cell(row_of_named, 5), "TALOS_GRA_ONE");
    EXPECT_EQ(Cell(row_of_named, 6), "1.0.3");
    EXPECT_EQ(Cell(row_of_named, 7), QString::fromUtf8("泵站一"));
    EXPECT_EQ(Cell(row_of_motor, 1), "00:11:22:33:44:02");
    EXPECT_EQ(Cell(row_of_motor, 3), "192.0.2.1");
    EXPECT_EQ(Cell(row_of_motor, 5), "VOR_K40_MBTCP");
    EXPECT_EQ(Cell(row_of_motor, 7), "xn--");
    // Columns fit their content.
    EXPECT_GE(dlg_->device_list_->columnWidth(7), dlg_->device_list_->horizontalHeader()->sectionSizeHint(7));

    // Nothing selected after a search: the selection controls are off.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg_->apply_button_->isEnabled(); }, 30000));
    EXPECT_FALSE(dlg_->reset_button_->isEnabled());
    EXPECT_FALSE(dlg_->led_check_->isEnabled());
    EXPECT_FALSE(dlg_->debug_button_->isEnabled());

    // Selecting a row copies the device into the record and the fields.
    ASSERT_TRUE(Select(row_of_named));
    const ConnectionInfo info = ProcessConnectionInfo().Get();
    EXPECT_EQ(info.mac, "00:11:22:33:44:01");
    EXPECT_EQ(info.device_ip, "192.0.2.10");
    EXPECT_EQ(info.station_name, encoded.text);
    EXPECT_EQ(info.device_ipv4, (std::array<std::uint8_t, 4>{192, 0, 2, 10}));
    EXPECT_EQ(dlg_->gateway_edit_->text(), "192.0.2.254");
    EXPECT_EQ(dlg_->mask_edit_->text(), "255.255.255.0");
    EXPECT_TRUE(dlg_->debug_button_->isEnabled());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindowNetworkTest, DebugButtonFollowsTheSupportTestAndAnOpenWindow) {
    FakeDevice old_firmware = Device("00:11:22:33:44:03", "192.0.2.12", "PELIK_RUNAR_PN");
    old_firmware.firmware_version = "1.1.0";
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10"),
                  Device("00:11:22:33:44:02", "192.0.2.11", "TALOS_GRA_TWO_PN"), old_firmware});
    Open();
    ASSERT_TRUE(Search());
    ASSERT_EQ(dlg_->device_list_->rowCount(), 3);
    ASSERT_TRUE(Select(RowOf("00:11:22:33:44:01")));
    EXPECT_TRUE(dlg_->debug_button_->isEnabled());
    ASSERT_TRUE(Select(RowOf("00:11:22:33:44:02")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg_->debug_button_->isEnabled(); }, 30000));
    ASSERT_TRUE(Select(RowOf("00:11:22:33:44:03")));
    EXPECT_FALSE(dlg_->debug_button_->isEnabled());

    // A window open for the selected device keeps the button off; once it
    // is closed the button comes back.
    auto* window = new QDialog(dlg_.get());
    window->show();
    dlg_->Place(CVarnelDlg::kDigitalIoWindows, 5) = {window, "00:11:22:33:44:01"};
    ASSERT_TRUE(Select(RowOf("00:11:22:33:44:01")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg_->debug_button_->isEnabled(); }, 30000));
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg_->debug_button_->isEnabled(); }, 30000));
}

TEST_F(MainWindowNetworkTest, ApplyIsAcknowledgedAndTheListShowsTheNewAddress) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10"), Device("00:11:22:33:44:02", "192.0.2.11")});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:02"));
    const int row = RowOf("00:11:22:33:44:02");
    dlg_->ip_edit_->SetAddressText("192.0.2.50");
    dlg_->gateway_edit_->SetAddressText("192.0.2.1");
    dlg_->mask_edit_->SetAddressText("255.255.255.128");
    dlg_->apply_button_->click();
    EXPECT_FALSE(dlg_->search_button_->isEnabled());  // taken until the command is served
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_->Device(1).ip == "192.0.2.50"; }, 30000));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Captions(), std::vector<std::string>{"Apply Confirmation"});
    EXPECT_EQ(boxes_[0].text, "Do you want to apply the current network settings to the device?");
    EXPECT_EQ(fake_->Device(1).gateway, "192.0.2.1");
    EXPECT_EQ(fake_->Device(1).mask, "255.255.255.128");
    ASSERT_EQ(dlg_->device_list_->rowCount(), 2);
    EXPECT_EQ(Cell(row, 1), "00:11:22:33:44:02");
    EXPECT_EQ(Cell(row, 2), "192.0.2.50");
    EXPECT_EQ(Cell(row, 4), "255.255.255.128");
    EXPECT_EQ(Cell(1 - row, 2), "192.0.2.10");
    const auto requests = fake_->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().headers.at("USER_ARGUMENT1"), "00:11:22:33:44:02");
    EXPECT_EQ(requests.back().headers.at("USER_ARGUMENT5"), "1");
}

TEST_F(MainWindowNetworkTest, ApplyWithoutAcknowledgementShowsSearchFailedAndGivesTheControlsBack) {
    FakeDevice mute = Device("00:11:22:33:44:01", "192.0.2.10");
    mute.script.acknowledge = false;
    StartDevices({mute});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
    // Only the mask changes: no address check, the command goes out at once.
    dlg_->mask_edit_->SetAddressText("255.255.0.0");
    dlg_->apply_button_->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_.size() == 2; }, 30000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Apply Confirmation", "Search Failed"}));
    EXPECT_EQ(boxes_[1].text, "Please check the device connection.");
    EXPECT_EQ(boxes_[1].icon, platform::BoxIcon::Warning);
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
    EXPECT_EQ(Cell(0, 4), "255.255.255.0");
    EXPECT_TRUE(dlg_->search_button_->isEnabled());
}

TEST_F(MainWindowNetworkTest, ApplyRefusedByTheChecksSendsNothing) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
    struct Case {
        const char* ip;
        std::vector<std::string> captions;
        const char* last_text;
    } cases[] = {
        {"127.0.0.1",
         {"Apply Confirmation", "Configuration Error"},
         "Invalid configuration: IP address cannot be in the 127.x.x.x range!"},
        {"192.0.2.1",
         {"Apply Confirmation", "Configuration Error"},
         "Invalid configuration: the IP address conflicts with the local network adapter!"},
        // The devices' namespace answers for its own address.
        {"192.0.2.2",
         {"Apply Confirmation", "Configuration Error"},
         "IP address 192.0.2.2 conflicts! Please change the IP address."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ip);
        boxes_.clear();
        const std::size_t sent = fake_->Requests().size();
        dlg_->ip_edit_->SetAddressText(c.ip);
        dlg_->apply_button_->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_.size() == c.captions.size(); }, 30000));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(boxes_.back().text, c.last_text);
        EXPECT_EQ(fake_->Requests().size(), sent);
        EXPECT_TRUE(dlg_->apply_button_->isEnabled());
        EXPECT_TRUE(dlg_->reset_button_->isEnabled());
        EXPECT_TRUE(dlg_->led_check_->isEnabled());
        EXPECT_TRUE(dlg_->debug_button_->isEnabled());  // a supported device
    }
    EXPECT_EQ(fake_->Device(0).ip, "192.0.2.10");
}

// Only whole addresses go out: a field without four numbers is refused with a
// box that names it, and nothing is sent.
TEST_F(MainWindowNetworkTest, ApplyRefusesAFieldWithoutFourNumbers) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
    struct Case {
        IpAddressEdit* edit;
        const char* text;
        const char* box;
    } cases[] = {
        {dlg_->ip_edit_, "192.0.2", "Invalid configuration: the IP address needs four numbers from 0 to 255!"},
        {dlg_->gateway_edit_, "10.", "Invalid configuration: the gateway needs four numbers from 0 to 255!"},
        {dlg_->mask_edit_, "", "Invalid configuration: the subnet mask needs four numbers from 0 to 255!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes_.clear();
        const std::size_t sent = fake_->Requests().size();
        const QString before = c.edit->text();
        c.edit->SetAddressText(c.text);
        dlg_->apply_button_->click();
        ASSERT_TRUE(WaitIdle());
        QTest::qWait(100);
        EXPECT_EQ(Captions(), (std::vector<std::string>{"Apply Confirmation", "Configuration Error"}));
        EXPECT_EQ(boxes_.back().text, c.box);
        EXPECT_EQ(boxes_.back().icon, platform::BoxIcon::Warning);
        EXPECT_EQ(fake_->Requests().size(), sent);
        EXPECT_TRUE(dlg_->apply_button_->isEnabled());
        c.edit->SetAddressText(before);
    }
    EXPECT_EQ(fake_->Device(0).ip, "192.0.2.10");
}

// What the three address controls send is what was typed or pasted into
// them, taken as the platform's own address control takes it. Each case
// shows `shown` in one control, then either types `input` after the control
// took the focus by Tab (its first number selected), or pastes it into one
// number at a caret position or over that number's whole text; then Apply,
// Yes, and the set request's three addresses are read. A refused apply sends
// nothing and shows its box.
class AddressEntryTest : public MainWindowNetworkTest {
protected:
    enum Control { kIp, kGateway, kMask };
    static constexpr int kTyped = -1;
    static constexpr int kSelectAll = -1;
    struct Case {
        const char* name;
        Control control;
        const char* shown;
        int field;  // kTyped, or the number pasted into
        int caret;  // where the paste goes in it; kSelectAll: over its text
        const char* input;
        const char* sent;  // the control's address in the request; nullptr: refused
        const char* box;   // the refusal's text
    };

    void SetUp() override {
        MainWindowNetworkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
        Open();
        dlg_->show();
        dlg_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.get(), 30000));
    }

    // A search, then the device selected and taken by the command thread
    // into the record (its MAC is what the set request addresses).
    bool SearchAndTakeTheDevice() {
        const char* mac = "00:11:22:33:44:01";
        // The search empties the record; the idle pass sees no selection.
        if (!Search() || !QTest::qWaitFor([&] { return !dlg_->apply_button_->isEnabled(); }, 30000)) return false;
        return Select(RowOf(mac)) && QTest::qWaitFor([&] { return ProcessConnectionInfo().Get().mac == mac; }, 30000);
    }

    IpAddressEdit* Edit(Control c) const {
        return c == kIp ? dlg_->ip_edit_ : c == kGateway ? dlg_->gateway_edit_ : dlg_->mask_edit_;
    }

    void Enter(const Case& c) {
        IpAddressEdit* edit = Edit(c.control);
        edit->SetAddressText(QString::fromLatin1(c.shown));
        if (c.field == kTyped) {
            // Entered by a tab from another control.
            dlg_->device_list_->setFocus();
            edit->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), edit->Field(0));
            for (const char* k = c.input; *k != 0; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
            return;
        }
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.input));
        QLineEdit* field = edit->Field(c.field);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field);
        if (c.caret == kSelectAll) {
            field->selectAll();
        } else {
            field->deselect();
            field->setCursorPosition(c.caret);
        }
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    void Run(const Case* begin, const Case* end) {
        for (const Case* c = begin; c != end; ++c) {
            SCOPED_TRACE(c->name);
            ASSERT_TRUE(SearchAndTakeTheDevice());
            boxes_.clear();
            Enter(*c);
            if (HasFatalFailure()) return;
            const std::string ip = dlg_->ip_edit_->text().toStdString();
            const std::string gateway = dlg_->gateway_edit_->text().toStdString();
            const std::string mask = dlg_->mask_edit_->text().toStdString();
            const std::size_t requests = fake_->Requests().size();
            dlg_->apply_button_->click();
            if (c->sent == nullptr) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_.size() == 2; }, 30000));
                ASSERT_TRUE(WaitIdle());
                EXPECT_EQ(Captions(), (std::vector<std::string>{"Apply Confirmation", "Configuration Error"}));
                EXPECT_EQ(boxes_.back().text, c->box);
                EXPECT_EQ(fake_->Requests().size(), requests);
                continue;
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return fake_->Requests().size() > requests; }, 30000));
            ASSERT_TRUE(WaitIdle());
            EXPECT_EQ(Captions(), std::vector<std::string>{"Apply Confirmation"});
            const std::map<std::string, std::string> headers = fake_->Requests().back().headers;
            EXPECT_EQ(headers.at("USER_ARGUMENT5"), "1");
            const std::string sent[3] = {headers.at("USER_ARGUMENT2"), headers.at("USER_ARGUMENT3"),
                                         headers.at("USER_ARGUMENT4")};
            EXPECT_EQ(sent[c->control], c->sent);
            // The other two go as they were shown.
            EXPECT_EQ(sent[kIp], c->control == kIp ? c->sent : ip);
            EXPECT_EQ(sent[kGateway], c->control == kGateway ? c->sent : gateway);
            EXPECT_EQ(sent[kMask], c->control == kMask ? c->sent : mask);
        }
    }
};

TEST_F(AddressEntryTest, TypedAddressesAreSentAsTyped) {
    const Case cases[] = {
        // A third digit moves on and selects the next number; the point
        // typed next is swallowed.
        {"whole address", kIp, "10.86.0.77", kTyped, 0, "192.168.1.10", "192.168.1.10", nullptr},
        {"leading zero", kIp, "10.86.0.77", kTyped, 0, "010.1.1.1", "10.1.1.1", nullptr},
        {"three digits then one", kIp, "10.86.0.77", kTyped, 0, "200.1.1.1", "200.1.1.1", nullptr},
        {"all at most", kMask, "255.255.255.0", kTyped, 0, "255.255.255.255", "255.255.255.255", nullptr},
        {"all zero", kGateway, "192.0.2.254", kTyped, 0, "0.0.0.0", "0.0.0.0", nullptr},
        {"gateway", kGateway, "192.0.2.254", kTyped, 0, "172.16.200.1", "172.16.200.1", nullptr},
        // Letters are not taken; the digits and points are.
        {"letters between", kIp, "10.86.0.77", kTyped, 0, "a1b.2.3.4c", "1.2.3.4", nullptr},
        {"letters only", kIp, "10.86.0.77", kTyped, 0, "abc", "10.86.0.77", nullptr},
        // A point in the last number goes nowhere; the digit after it
        // joins that number, as the control shows before Apply.
        {"five numbers", kIp, "10.86.0.77", kTyped, 0, "1.2.3.4.5", "1.2.3.45", nullptr},
        // Three numbers over a shown address: the fourth keeps its number.
        {"three numbers over an address", kIp, "10.86.0.77", kTyped, 0, "192.0.2", "192.0.2.77", nullptr},
        // The address checks still refuse what they refuse.
        {"all at most as IP", kIp, "10.86.0.77", kTyped, 0, "255.255.255.255", nullptr,
         "Invalid configuration: IP address cannot be in the 255.x.x.x range!"},
        {"all zero as IP", kIp, "10.86.0.77", kTyped, 0, "0.0.0.0", nullptr,
         "Invalid configuration: IP address cannot be in the 0.x.x.x range!"},
        // Three numbers into an empty control: no fourth number, refused.
        {"three numbers", kIp, "", kTyped, 0, "192.0.2", nullptr,
         "Invalid configuration: the IP address needs four numbers from 0 to 255!"},
    };
    Run(std::begin(cases), std::end(cases));
}

TEST_F(AddressEntryTest, PastedAddressesFillAllFourNumbersOrNothing) {
    const Case cases[] = {
        {"at the caret inside the first number", kIp, "10.1.1.1", 0, 1, "10.86.0.77", "10.86.0.77", nullptr},
        {"over the selected second number", kIp, "10.86.0.77", 1, kSelectAll, "192.168.1.10", "192.168.1.10", nullptr},
        {"at the end of the last number", kIp, "10.86.0.77", 3, 2, "172.16.0.5", "172.16.0.5", nullptr},
        {"gateway over a selection", kGateway, "192.0.2.254", 2, kSelectAll, "192.0.2.1", "192.0.2.1", nullptr},
        {"mask at the caret", kMask, "255.255.255.0", 0, 0, "255.255.0.0", "255.255.0.0", nullptr},
        // Not an address: refused whole, the shown address goes unchanged.
        {"five numbers", kIp, "10.86.0.77", 0, 1, "1.2.3.4.5", "10.86.0.77", nullptr},
        {"letters", kIp, "10.86.0.77", 1, kSelectAll, "abc", "10.86.0.77", nullptr},
        {"a number over 255", kMask, "255.255.255.0", 3, kSelectAll, "255.255.256.0", "255.255.255.0", nullptr},
        {"one number", kGateway, "192.0.2.254", 3, kSelectAll, "7", "192.0.2.254", nullptr},
        {"three numbers", kGateway, "192.0.2.254", 0, 0, "10.0.0", "192.0.2.254", nullptr},
    };
    Run(std::begin(cases), std::end(cases));
}

// Controls that a command disables leave the focus on the device list, so an
// arrow key after a search never reaches the language combo.
TEST_F(MainWindowNetworkTest, FocusStaysOffTheLanguageComboWhileControlsAreDisabled) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    dlg_->show();
    dlg_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.get(), 30000));
    dlg_->search_button_->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), dlg_->search_button_);
    QTest::keyClick(dlg_->search_button_, Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), dlg_->device_list_);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CommandState().Load() != CommandStateCell::kSearch; }, 30000));
    ASSERT_TRUE(WaitIdle());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(dlg_->language_combo_->currentIndex(), 1);
    EXPECT_EQ(dlg_->LanguageIndex(), Language::English);
    EXPECT_EQ(test_support::ReadFile(dir_.path() / "bin" / "language.cfg"), "en");
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
}

TEST_F(MainWindowNetworkTest, RefusedCommandsGiveTheDebugButtonBackOnlyToASupportedDevice) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10", "TALOS_GRA_TWO_PN")});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg_->debug_button_->isEnabled(); }, 30000));

    // An apply refused by the address checks keeps the selection.
    dlg_->ip_edit_->SetAddressText("127.0.0.1");
    dlg_->apply_button_->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_.size() == 2; }, 30000));
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(200);  // several idle passes
    EXPECT_TRUE(dlg_->apply_button_->isEnabled());
    EXPECT_FALSE(dlg_->debug_button_->isEnabled());

    // So does a search refused for want of an adapter.
    dlg_->adapter_combo_->setCurrentIndex(-1);
    dlg_->search_button_->click();
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(200);
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
    EXPECT_TRUE(dlg_->apply_button_->isEnabled());
    EXPECT_FALSE(dlg_->debug_button_->isEnabled());
}

TEST_F(MainWindowNetworkTest, ResetRestoresTheFactorySettings) {
    FakeDevice moved = Device("00:11:22:33:44:01", "192.0.2.10");
    moved.factory_ip = "192.0.2.99";
    moved.factory_mask = "255.255.0.0";
    StartDevices({moved});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
    dlg_->reset_button_->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(0, 2) == "192.0.2.99"; }, 30000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Restore Confirmation"});
    EXPECT_EQ(boxes_[0].text, "Do you want to restore network settings to factory defaults?");
    EXPECT_EQ(Cell(0, 4), "255.255.0.0");
    EXPECT_EQ(fake_->Device(0).ip, "192.0.2.99");
    EXPECT_EQ(fake_->Requests().back().headers.at("USER_ARGUMENT5"), "3");
}

TEST_F(MainWindowNetworkTest, LedBlinksWhileItsBoxIsChecked) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10"), Device("00:11:22:33:44:02", "192.0.2.11")});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:02"));
    dlg_->led_check_->setChecked(true);
    // One blink about every interval (300 ms here).
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_->Device(1).blinks >= 3; }, 30000));
    EXPECT_EQ(fake_->Device(0).blinks, 0);
    dlg_->led_check_->setChecked(false);
    QTest::qWait(400);
    const int blinks = fake_->Device(1).blinks;
    QTest::qWait(800);
    EXPECT_EQ(fake_->Device(1).blinks, blinks);
    EXPECT_TRUE(boxes_.empty());  // a blink reports nothing
    EXPECT_TRUE(dlg_->search_button_->isEnabled());

    // Checked with no device selected: the Chinese-only box, and the box is
    // cleared again.
    dlg_->device_list_->clearSelection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg_->led_check_->isEnabled(); }, 30000));
    dlg_->led_check_->setEnabled(true);
    dlg_->led_check_->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 30000));
    EXPECT_EQ(boxes_[0].caption, "未选择设备");
    EXPECT_EQ(boxes_[0].text, "请先选择需要LED闪烁的设备");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg_->led_check_->isChecked(); }, 30000));
}

TEST_F(MainWindowNetworkTest, ResetRequestedDuringABlinkIsServedAfterIt) {
    // Blinks take long here, so that the reset arrives while one is served.
    std::atomic<bool> in_blink{false};
    env_.run_exchange = [&](const ssdp::ExchangeSettings& s, ssdp::DeviceTable& t,
                            const ssdp::ServiceFinder::Callback& cb) {
        if (s.arguments.USER_ARGUMENT5 == "2") {
            in_blink = true;
            std::this_thread::sleep_for(milliseconds(400));
        }
        auto r = ssdp::RunDiscoveryExchange(s, t, cb);
        in_blink = false;
        return r;
    };
    FakeDevice moved = Device("00:11:22:33:44:01", "192.0.2.10");
    moved.factory_ip = "192.0.2.99";
    StartDevices({moved});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
    dlg_->led_check_->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return in_blink.load(); }, 30000));
    dlg_->led_check_->setChecked(false);
    dlg_->reset_button_->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_->Device(0).ip == "192.0.2.99"; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(0, 2) == "192.0.2.99"; }, 30000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Restore Confirmation"});
}

TEST_F(MainWindowNetworkTest, DiscoveryFailureIsShownAsAFailedSearch) {
    env_.run_exchange = [](const ssdp::ExchangeSettings&, ssdp::DeviceTable&,
                           const ssdp::ServiceFinder::Callback&) -> ssdp::ExchangeResult {
        throw std::runtime_error("interface list unreadable");
    };
    StartDevices({});
    Open();
    dlg_->search_button_->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 30000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Search Failed"});
    EXPECT_EQ(dlg_->device_list_->rowCount(), 0);
    EXPECT_TRUE(dlg_->search_button_->isEnabled());
}

TEST_F(MainWindowNetworkTest, SearchOnAnAdapterWithoutAddressIsRefused) {
    std::string error;
    auto bare = netns_fixture::CreateNamespace(&error);
    ASSERT_TRUE(bare) << error;
    ASSERT_TRUE(bare->AddVethPair("spare0", *bare, "spare1", &error)) << error;
    in_host_.reset();
    in_host_.emplace(*bare);
    ASSERT_TRUE(in_host_->Entered());
    bool sent = false;
    env_.run_exchange = [&](const ssdp::ExchangeSettings&, ssdp::DeviceTable&, const ssdp::ServiceFinder::Callback&) {
        sent = true;
        return ssdp::ExchangeResult{1, ""};
    };
    Open();
    ASSERT_EQ(dlg_->adapter_combo_->count(), 2);
    EXPECT_EQ(dlg_->adapter_combo_->itemText(0), " | veth");
    dlg_->search_button_->click();
    EXPECT_EQ(CommandState().Load(), CommandStateCell::kIdle);
    EXPECT_TRUE(dlg_->search_button_->isEnabled());
    EXPECT_TRUE(dlg_->ip_edit_->isEnabled());
    // Nothing is sent; the box says why.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 30000));
    EXPECT_FALSE(sent);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Search Failed"});
    // The first listed of the pair, named by its interface.
    EXPECT_NE(boxes_[0].text.find("The adapter spare"), std::string::npos) << boxes_[0].text;
    EXPECT_NE(boxes_[0].text.find(" has no IPv4 address"), std::string::npos) << boxes_[0].text;
    dlg_->OnCancel();
    dlg_.reset();
}

TEST_F(MainWindowNetworkTest, SearchOpensTheDiscoveryPortInTheAdaptersFirewallZone) {
    test_bus::PrivateBus bus;
    std::string error;
    ASSERT_TRUE(bus.Start(&error)) << error;
    test_bus::FakeFirewalld firewalld;
    ASSERT_TRUE(firewalld.Start(bus.Address(), {"--interface", "rig0=work"}, &error)) << error;
    const QString address = bus.Address();
    env_.firewall = [address]() -> std::unique_ptr<platform::FirewallZones> {
        return platform::FirewalldClient::OnBus(address);
    };
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_TRUE(Search());
    ASSERT_TRUE(Search());
    EXPECT_EQ(firewalld.Calls().filter("addPort"), QStringList{"addPort(work,1901,udp,0)"});
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
    hostnet::FirewallRuleOutcome ensured = hostnet::FirewallRuleOutcome::kNoFirewall;
    platform::Worker ensure;
    ensure.Start([&](platform::StopToken stop) { ensured = dlg_->EnsureFirewallRule(stop, "rig0"); });
    ensure.Join();
    EXPECT_EQ(ensured, hostnet::FirewallRuleOutcome::kOpen);
    dlg_->OnCancel();
    dlg_.reset();
}

// A firewall manager that takes its time over every call, and notes the
// thread and the order of its calls.
class SlowFirewall : public platform::FirewallZones {
public:
    struct Log {
        std::mutex mutex;
        std::vector<std::string> calls;
        std::vector<std::thread::id> threads;
        void Add(std::string call) {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
            threads.push_back(std::this_thread::get_id());
        }
    };
    SlowFirewall(Log& log, milliseconds delay) : log_(log), delay_(delay) {}
    bool Available() override { return Wait("Available"); }
    std::optional<std::string> ZoneOfInterface(const std::string& name) override {
        Wait("ZoneOfInterface(" + name + ")");
        return std::string("work");
    }
    std::optional<bool> QueryPort(const std::string&, const std::string&, const std::string&) override {
        Wait("QueryPort");
        return true;
    }
    bool AddPort(const std::string&, const std::string&, const std::string&) override { return Wait("AddPort"); }
    void SetStopToken(platform::StopToken stop) override { stop_ = std::move(stop); }

private:
    bool Wait(const std::string& call) {
        log_.Add(call);
        return platform::SleepFor(stop_, delay_);
    }
    Log& log_;
    milliseconds delay_;
    platform::StopToken stop_;
};

// The firewall is asked on the command thread before the exchange; the window
// keeps handling its events meanwhile, and closing does not wait for it.
TEST_F(MainWindowNetworkTest, FirewallCheckRunsOnTheCommandThreadBeforeTheExchange) {
    SlowFirewall::Log log;
    env_.firewall = [&log]() -> std::unique_ptr<platform::FirewallZones> {
        return std::make_unique<SlowFirewall>(log, milliseconds(300));
    };
    std::atomic<std::size_t> calls_before_exchange{0};
    env_.run_exchange = [&log, &calls_before_exchange](const ssdp::ExchangeSettings& settings, ssdp::DeviceTable& table,
                                                       const ssdp::ServiceFinder::Callback& callback) {
        {
            std::lock_guard lock(log.mutex);
            calls_before_exchange = log.calls.size();
        }
        return ssdp::RunDiscoveryExchange(settings, table, callback);
    };
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    const auto t0 = Clock::now();
    dlg_->search_button_->click();
    EXPECT_LT(Clock::now() - t0, milliseconds(200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CommandState().Load() != CommandStateCell::kSearch; }, 30000));
    ASSERT_TRUE(WaitIdle());
    // Three slow calls of 300 ms: the timer went on ticking through them.
    EXPECT_GT(ticks, 40);
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
    {
        std::lock_guard lock(log.mutex);
        EXPECT_EQ(log.calls, (std::vector<std::string>{"Available", "ZoneOfInterface(rig0)", "QueryPort"}));
        for (std::thread::id id : log.threads) EXPECT_NE(id, std::this_thread::get_id());
    }
    EXPECT_EQ(calls_before_exchange, 3u);

    // A close while the firewall is being asked returns at once.
    dlg_->search_button_->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(log.mutex);
            return log.calls.size() == 4;
        },
        30000));
    const auto t1 = Clock::now();
    dlg_->OnCancel();
    EXPECT_LT(Clock::now() - t1, milliseconds(250));
    dlg_.reset();
}

TEST_F(MainWindowNetworkTest, SecondaryAddressIsUsedByTheNextSearchAndTheComboStays) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    bool added = false;
    platform::Worker worker;
    worker.Start([&](platform::StopToken stop) { added = dlg_->AddSecondaryAddress(stop, 0, Ip("172.31.100.1")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 30000));
    worker.Join();
    EXPECT_TRUE(added);
    EXPECT_EQ(boxes_[0].caption, "Adding Secondary IP Address");
    EXPECT_EQ(boxes_[0].text,
              "Adding a secondary IP address to the network adapter. \nThe debug window will open automatically once "
              "completed.");
    EXPECT_EQ(dlg_->adapter_combo_->itemText(0), "192.0.2.1 | veth");
    EXPECT_EQ(hostnet::ProcessAdapterTable().LastAddress(0), Ip("172.31.100.1"));

    ASSERT_TRUE(Search());
    EXPECT_EQ(LocalSocketAddress().load(), Ip("172.31.100.1"));
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);

    // The kernel refuses the same address again: the failure box.
    boxes_.clear();
    platform::Worker again;
    again.Start([&](platform::StopToken stop) { added = dlg_->AddSecondaryAddress(stop, 0, Ip("172.31.100.1")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 30000));
    again.Join();
    EXPECT_FALSE(added);
    EXPECT_EQ(boxes_[0].caption, "Add Failed");
    EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Error);
    EXPECT_EQ(hostnet::ProcessAdapterTable().Record(0)->address_count, 2);
}

TEST_F(MainWindowNetworkTest, ArpTableCheckRefusesADeviceAddressAnsweredByAnotherMac) {
    // A device that reports the address which the devices' namespace owns,
    // with a MAC that is not the one answering for it.
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.2")});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
    bool passed = true;
    platform::Worker worker;
    worker.Start(
        [&](platform::StopToken stop) { passed = dlg_->CheckArpTable(stop, 0, Ip("192.0.2.1"), Ip("192.0.2.2")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 30000));
    worker.Join();
    EXPECT_FALSE(passed);
    EXPECT_EQ(boxes_[0].caption, "Debug Error");
    EXPECT_EQ(boxes_[0].text, "The IP address conflicts with another network device. Please change the IP address.");
}

// A second station on the listed device's address refuses the opening,
// whichever of the two answers the probe first; the device alone passes.
// Nobody in the devices' namespace owns 192.0.2.10: only the fakes answer.
TEST_F(MainWindowNetworkTest, OpeningIsRefusedWhenASecondStationAnswersForTheDevicesAddress) {
    const platform::MacAddress device{0x00, 0x11, 0x22, 0x33, 0x44, 0x01};
    const platform::MacAddress other{0x02, 0x00, 0x00, 0x00, 0x00, 0x99};
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    struct Case {
        const char* name;
        std::vector<fake_arp::Station> stations;
    } cases[] = {
        {"the device answers first", {{device}, {other}}},
        {"the other station answers first", {{other}, {device}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        fake_arp::FakeArpStations stations(net_->Devices(), netns_fixture::kDeviceLink, Ip("192.0.2.10"), c.stations);
        std::string error;
        ASSERT_TRUE(stations.Start(&error)) << error;
        ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->debug_button_->isEnabled(); }, 30000));
        dlg_->debug_button_->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg_->OpeningBusy(); }, 30000));
        EXPECT_GE(stations.Requests(), 1u);
        ASSERT_EQ(Captions(), std::vector<std::string>{"Debug Error"});
        EXPECT_EQ(boxes_[0].text,
                  "The IP address conflicts with another network device. Please change the IP address.");
        EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Error);
        for (int p = 0; p < CVarnelDlg::kWindowPlaces; ++p)
            EXPECT_TRUE(dlg_->Place(CVarnelDlg::kDigitalIoWindows, p).window.isNull());
    }

    // The device alone: the check passes without a box.
    boxes_.clear();
    fake_arp::FakeArpStations alone(net_->Devices(), netns_fixture::kDeviceLink, Ip("192.0.2.10"), {{device}});
    std::string error;
    ASSERT_TRUE(alone.Start(&error)) << error;
    bool passed = false;
    std::thread([&] {
        passed = dlg_->CheckArpTable(platform::StopToken(), 0, Ip("192.0.2.1"), Ip("192.0.2.10"));
    }).join();
    EXPECT_TRUE(passed);
    EXPECT_GE(alone.Requests(), 1u);
    EXPECT_TRUE(boxes_.empty());
}

// The check listens for its whole window on the opening's worker: the main
// window closes at once meanwhile, and no window opens afterwards.
TEST_F(MainWindowNetworkTest, ClosingDuringTheAddressCheckReturnsPromptly) {
    env_.timings.arp_check_wait = milliseconds(20000);
    const platform::MacAddress device{0x00, 0x11, 0x22, 0x33, 0x44, 0x01};
    fake_arp::FakeArpStations stations(net_->Devices(), netns_fixture::kDeviceLink, Ip("192.0.2.10"), {{device}});
    std::string error;
    ASSERT_TRUE(stations.Start(&error)) << error;
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_TRUE(SearchAndSelect("00:11:22:33:44:01"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->debug_button_->isEnabled(); }, 30000));
    dlg_->debug_button_->click();
    ASSERT_TRUE(stations.WaitForRequests(1, milliseconds(30000)));
    // The device has answered; the probe goes on listening.
    QTest::qWait(100);
    EXPECT_TRUE(dlg_->OpeningBusy());
    const auto t0 = Clock::now();
    dlg_->OnCancel();
    EXPECT_LT(Clock::now() - t0, milliseconds(1000));
    EXPECT_FALSE(dlg_->OpeningBusy());
    QTest::qWait(100);
    EXPECT_TRUE(dlg_->Place(CVarnelDlg::kDigitalIoWindows, 0).window.isNull());
    EXPECT_TRUE(boxes_.empty());
    dlg_.reset();
}

TEST_F(MainWindowNetworkTest, SearchWritesItsDiagnosticLinesToStandardOutput) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    // Redirected before the window's threads start and restored after they
    // have been joined, so no thread writes while the stream changes.
    std::ostringstream out;
    std::streambuf* const saved = std::cout.rdbuf(out.rdbuf());
    Open();
    const bool searched = Search();
    dlg_->OnCancel();
    dlg_.reset();
    std::cout.rdbuf(saved);
    ASSERT_TRUE(searched);

    const std::string text = out.str();
    EXPECT_NE(text.find("Send MSearch\nservice_command>"), std::string::npos) << text;
    // The answer: its line, the event text, two line ends and the prompt.
    const std::size_t event = text.find("Received ServiceUpdateEvent:\nresponse OK USN: uuid:00:11:22:33:44:01\n");
    ASSERT_NE(event, std::string::npos) << text;
    const std::size_t product = text.find("\nPRODUCT:", event);
    ASSERT_NE(product, std::string::npos) << text;
    const std::size_t end = text.find('\n', product + 1);
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_EQ(text.substr(end, 19), "\n\n\nservice_command>") << text;
}

TEST_F(MainWindowNetworkTest, ClosingDuringASearchReturnsPromptly) {
    env_.timings.search_ms = 10000;
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    dlg_->search_button_->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake_->Requests().size() >= 1; }, 30000));
    const auto t0 = Clock::now();
    dlg_->OnCancel();
    EXPECT_LT(Clock::now() - t0, milliseconds(1000));
    EXPECT_FALSE(dlg_->ThreadsRunning());
    dlg_.reset();
}

}  // namespace
