// The main window's adapter list while the system changes under it: in the
// private host namespace of the network fixture, links and addresses are
// added and removed as NetworkManager, DHCP or a user's `ip` would, while
// the window runs.

#include "discovery/adapter_table.h"
#include "platform/ipv4_interfaces.h"
#include "platform/worker.h"
#include "tests/app/main_window_network_fixture.h"

#include <QComboBox>
#include <QStringList>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace adapters_test {

QStringList Lines(const QComboBox& combo) {
    QStringList lines;
    for (int i = 0; i < combo.count(); ++i) lines << combo.itemText(i);
    return lines;
}

class MainWindowAdaptersTest : public MainWindowNetworkTest {
protected:
    // Runs `ip` with these arguments in the host namespace.
    void Ip(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"ip"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(net_->Host().RunProgram(argv), 0);
    }

    // Adds `address` to the first adapter through the helper, as the window
    // does on a worker thread; its box is opened on this thread.
    void AddAddressToTheFirstAdapter(const char* address) {
        std::atomic<int> added{-1};
        platform::Worker worker;
        worker.Start([&](platform::StopToken stop) { added = dlg_->AddSecondaryAddress(stop, 0, Address(address)); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return added.load() != -1; }, 30000));
        worker.Join();
        ASSERT_EQ(added.load(), 1);
    }

    bool WaitForLines(const QStringList& lines) {
        return QTest::qWaitFor([&] { return Lines(*dlg_->adapter_combo_) == lines; }, 30000);
    }
};

// NetworkManager (a reapply, a link down for a while) or the user removes the
// address the helper added: the window stops listing it, and the next search
// adds it again through the helper and listens there, without a failure.
TEST_F(MainWindowAdaptersTest, AnAddedAddressThatWentIsAddedAgainByTheNextSearch) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_NO_FATAL_FAILURE(AddAddressToTheFirstAdapter("172.31.100.1"));
    ASSERT_TRUE(Search());
    EXPECT_EQ(LocalSocketAddress().load(), Address("172.31.100.1"));

    Ip({"address", "del", "172.31.100.1/24", "dev", "rig0"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheAddedAddressGone("192.0.2.1", "192.0.2.1 | veth"));
    ASSERT_NO_FATAL_FAILURE(SearchAddsTheAddressAgain("172.31.100.1"));
    ExpectTheAddedAddressLast("172.31.100.1", "192.0.2.1 | veth");
}

// The address that went cannot be added again (another station took it
// meanwhile): the search listens on the adapter's own address and finds the
// devices of its own network, instead of failing on an address that is gone.
TEST_F(MainWindowAdaptersTest, AnAddedAddressThatCannotBeAddedAgainLeavesTheSearchOnTheOwnAddress) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_NO_FATAL_FAILURE(AddAddressToTheFirstAdapter("172.31.100.1"));
    ASSERT_TRUE(Search());

    Ip({"address", "del", "172.31.100.1/24", "dev", "rig0"});
    std::string error;
    ASSERT_TRUE(net_->AddDeviceAddress("172.31.100.1/24", &error)) << error;
    boxes_.clear();
    ASSERT_TRUE(Search());
    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_EQ(LocalSocketAddress().load(), Address("192.0.2.1"));
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
    EXPECT_EQ(platform::InterfaceIndexOfAddress(Address("172.31.100.1")), 0);
}

// A DHCP server hands the adapter another address: the list shows it and the
// next search listens there.
TEST_F(MainWindowAdaptersTest, AChangedAddressIsShownAndSearchedOn) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_TRUE(Search());
    Ip({"address", "del", "192.0.2.1/24", "dev", "rig0"});
    Ip({"address", "add", "192.0.2.7/24", "dev", "rig0"});
    ASSERT_TRUE(WaitForLines({"192.0.2.7 | veth"}));
    boxes_.clear();
    ASSERT_TRUE(Search());
    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_EQ(LocalSocketAddress().load(), Address("192.0.2.7"));
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
}

// Adapters plugged in and out while the window runs: a new one appears, a
// removed one goes, and the chosen adapter stays chosen while it is there.
TEST_F(MainWindowAdaptersTest, AdaptersAddedAndRemovedComeAndGoAndTheChoiceStays) {
    Open();
    ASSERT_EQ(Lines(*dlg_->adapter_combo_), QStringList{"192.0.2.1 | veth"});
    std::string error;
    for (const char* name : {"rig1", "rig2"}) {
        ASSERT_TRUE(net_->Host().AddVethPair(name, net_->Devices(), std::string("peer") + (name + 3), &error)) << error;
    }
    ASSERT_TRUE(net_->Host().AddAddress("rig1", "198.51.100.1/24", &error)) << error;
    ASSERT_TRUE(net_->Host().AddAddress("rig2", "203.0.113.1/24", &error)) << error;
    ASSERT_TRUE(WaitForLines({"192.0.2.1 | veth", "198.51.100.1 | veth", "203.0.113.1 | veth"}));
    EXPECT_EQ(dlg_->AdapterCount(), 3);
    EXPECT_EQ(dlg_->adapter_combo_->currentIndex(), 0);

    dlg_->adapter_combo_->setCurrentIndex(2);
    Ip({"link", "del", "rig1"});
    ASSERT_TRUE(WaitForLines({"192.0.2.1 | veth", "203.0.113.1 | veth"}));
    EXPECT_EQ(dlg_->adapter_combo_->currentIndex(), 1);
    EXPECT_EQ(dlg_->AdapterCount(), 2);
    EXPECT_EQ(hostnet::ProcessAdapterTable().Record(1)->friendly_name, "rig2");

    // The chosen adapter goes: the first one is chosen.
    Ip({"link", "del", "rig2"});
    ASSERT_TRUE(WaitForLines({"192.0.2.1 | veth"}));
    EXPECT_EQ(dlg_->adapter_combo_->currentIndex(), 0);
    EXPECT_EQ(dlg_->AdapterCount(), 1);
}

}  // namespace adapters_test
