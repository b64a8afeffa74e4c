#pragma once

// The main window against fake discovery devices in private network
// namespaces: the window runs in a "host" namespace joined by a veth pair to
// the devices' namespace, so nothing it sends leaves the test.

#include "app/command_state.h"
#include "app/ip_address_edit.h"
#include "app/varnel_dlg.h"
#include "discovery/adapter_table.h"
#include "discovery/connection_info.h"
#include "platform/ipv4_interfaces.h"
#include "platform/qt/message_box.h"
#include "tests/app/network_test_environment.h"
#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MainWindowNetworkTest : public ::testing::Test {
protected:
    using BoxRequest = platform::BoxRequest;
    using BoxResult = platform::BoxResult;
    using FakeDevice = fake_discovery::FakeDevice;
    using FakeDiscoveryResponder = fake_discovery::FakeDiscoveryResponder;

    void SetUp() override {
        test_support::App();
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        RIGSET_NETNS_REQUIRE(net_, error);
        fake_ = std::make_unique<FakeDiscoveryResponder>(net_->Devices(), net_->DeviceAddress());
        // The user-interface thread, and with it the window's threads, live
        // in the host namespace.
        in_host_.emplace(net_->Host());
        ASSERT_TRUE(in_host_->Entered());
        env_ = test_support::NetworkTestEnvironment(dir_.path());
        env_.timings.setting_ms = 300;
        env_.timings.blink_interval = std::chrono::milliseconds(300);
        // Every box is answered: Yes to questions, OK to the rest; all are kept.
        box_script_.emplace([this](const BoxRequest& r) {
            boxes_.push_back(r);
            return r.buttons == platform::BoxButtons::YesNo ? BoxResult::Yes : BoxResult::Ok;
        });
    }

    void TearDown() override {
        if (dlg_) dlg_->OnCancel();
        dlg_.reset();
        box_script_.reset();
        in_host_.reset();
    }

    void StartDevices(const std::vector<FakeDevice>& devices) {
        for (const FakeDevice& d : devices) fake_->AddDevice(d);
        std::string error;
        ASSERT_TRUE(fake_->Start(&error)) << error;
    }

    // Opens the window and waits for its adapter list.
    void Open() {
        dlg_ = std::make_unique<CVarnelDlg>(env_);
        dlg_->OnInitDialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg_->adapter_combo_->count() > 0; }, 30000));
        ASSERT_TRUE(WaitIdle());
    }

    bool WaitIdle(int ms = 30000) {
        return QTest::qWaitFor(
            [&] { return CommandState().Load() == CommandStateCell::kIdle && dlg_->search_button_->isEnabled(); }, ms);
    }

    bool Search() {
        dlg_->search_button_->click();
        // The search state is served and the controls come back.
        return QTest::qWaitFor([&] { return CommandState().Load() != CommandStateCell::kSearch; }, 30000) && WaitIdle();
    }

    // A search that lists the one device and shows no box; then, the device
    // gone quiet, a search that hears nothing and shows a box.
    void SearchHearsTheDeviceThenNothing() {
        ASSERT_TRUE(Search());
        EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
        EXPECT_TRUE(boxes_.empty());
        fake_->Stop();
        ASSERT_TRUE(Search());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 30000));
    }

    static platform::Ipv4 Address(const char* text) { return *platform::ParseIpv4(text); }

    // The window's list after an address it added went: the first adapter's
    // last address is its own again, its line unchanged.
    void WaitForTheAddedAddressGone(const char* own, const char* line) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return hostnet::ProcessAdapterTable().LastAddress(0) == std::optional(Address(own)); }, 30000));
        EXPECT_EQ(dlg_->adapter_combo_->itemText(0), line);
    }

    // A search after the added address went: no box, the address added
    // again and listened on, the one device listed.
    void SearchAddsTheAddressAgain(const char* added) {
        boxes_.clear();
        ASSERT_TRUE(Search());
        EXPECT_EQ(Captions(), std::vector<std::string>{});
        EXPECT_EQ(LocalSocketAddress().load(), Address(added));
        EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
        EXPECT_NE(platform::InterfaceIndexOfAddress(Address(added)), 0);
    }

    // The list follows the kernel again, the added address last, the line
    // still the adapter's own address.
    void ExpectTheAddedAddressLast(const char* added, const char* line) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return hostnet::ProcessAdapterTable().LastAddress(0) == std::optional(Address(added)); }, 30000));
        EXPECT_EQ(dlg_->adapter_combo_->itemText(0), line);
    }

    // False when the row is not there (a search that did not list the device).
    bool Select(int row) {
        const QTableWidgetItem* item = row < 0 ? nullptr : dlg_->device_list_->item(row, 2);
        if (item == nullptr) return false;
        dlg_->device_list_->selectRow(row);
        const QString ip = item->text();
        return QTest::qWaitFor([&] { return dlg_->ip_edit_->text() == ip && dlg_->apply_button_->isEnabled(); }, 30000);
    }

    // The list row that shows the device with this MAC; -1 when none does.
    int RowOf(const char* mac) const {
        for (int r = 0; r < dlg_->device_list_->rowCount(); ++r)
            if (Cell(r, 1) == mac) return r;
        return -1;
    }

    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = dlg_->device_list_->item(row, column);
        return item ? item->text() : QString();
    }

    // A search, then the device with this MAC selected.
    bool SearchAndSelect(const char* mac) { return Search() && Select(RowOf(mac)); }

    std::vector<std::string> Captions() const {
        std::vector<std::string> c;
        for (const BoxRequest& b : boxes_) c.push_back(b.caption);
        return c;
    }

    static FakeDevice Device(const std::string& mac, const std::string& ip, const std::string& type = "TALOS_GRA_ONE") {
        FakeDevice d;
        d.mac = mac;
        d.ip = ip;
        d.device_type = type;
        d.usn = "uuid:" + mac;
        d.station_name = "Station" + ip.substr(ip.rfind('.') + 1);
        return d;
    }

    test_support::TempDir dir_;
    std::unique_ptr<netns_fixture::VethPair> net_;
    std::unique_ptr<FakeDiscoveryResponder> fake_;
    std::optional<platform::NetNamespace::Scope> in_host_;
    MainWindowEnvironment env_;
    std::unique_ptr<CVarnelDlg> dlg_;
    std::vector<BoxRequest> boxes_;
    std::optional<platform::ScopedMessageBoxScript> box_script_;
};
