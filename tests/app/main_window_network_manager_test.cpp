// The main window beside Debian's NetworkManager managing its adapter: the
// daemon runs in the window's host namespace (and a mount namespace and a
// private system bus of its own, tests/support/network_manager.sh) with a
// connection that gives rig0 its own address only (static, or from dnsmasq
// in the devices' namespace). Reapplying that connection takes away the
// address the window's helper added, as on a desktop; the window must add it
// again for its next search. A new lease must show and be searched on.

#include "platform/ipv4_interfaces.h"
#include "rigset_test_paths.h"
#include "platform/worker.h"
#include "tests/app/main_window_network_fixture.h"
#include "tests/fakes/firewalld/child_process.h"

#include <QStringList>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace network_manager_test {

// Ends the test when NetworkManager cannot be had: skipped with the reason,
// failed under CI=true.
#define RIGSET_NETWORK_MANAGER_REQUIRE(ok, reason)                                          \
    if (!(ok)) {                                                                            \
        if (::netns_fixture::NamespaceRequired()) FAIL() << "NetworkManager: " << (reason); \
        GTEST_SKIP() << "NetworkManager: " << (reason);                                     \
    }

class MainWindowNetworkManagerTest : public MainWindowNetworkTest {
protected:
    void SetUp() override {
        MainWindowNetworkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder_ = dir_.path() / "nm";
        std::filesystem::create_directories(folder_);
        BeforeNetworkManager();
        if (IsSkipped() || HasFatalFailure()) return;
        // Started from this thread, which is in the host namespace: the
        // daemon manages rig0 there and sees nothing of the machine's links.
        std::string error;
        const bool started = network_manager_.Start({RIGSET_SOURCE_DIR "/tests/support/network_manager.sh",
                                                     folder_.string(), netns_fixture::kHostLink, HostConfiguration()},
                                                    /*capture_output=*/true, &error, /*own_group=*/true);
        RIGSET_NETWORK_MANAGER_REQUIRE(started, error);
        std::string line;
        const bool ready = network_manager_.ReadLine(&line, std::chrono::minutes(2)) && line == "ready";
        RIGSET_NETWORK_MANAGER_REQUIRE(ready, "did not start (its messages are above)");
    }

    void TearDown() override {
        MainWindowNetworkTest::TearDown();
        network_manager_.Stop();
        dhcp_server_.Stop();
    }

    // rig0's connection: its static address, or "dhcp".
    virtual std::string HostConfiguration() const { return netns_fixture::kHostCidr; }
    virtual void BeforeNetworkManager() {}

    // dnsmasq in the devices' namespace on dev0, handing out the one address
    // given (a new lease file each time: a server that changed its mind).
    void StartDhcpServer(const std::string& address) {
        dhcp_server_.Stop();
        const std::string name = "dnsmasq-" + address;
        const std::vector<std::string> argv{
            "nsenter",
            "--net=/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(net_->Devices().Handle()),
            "setpriv",
            "--pdeathsig",
            "KILL",
            "dnsmasq",
            "--keep-in-foreground",
            "--conf-file=/dev/null",
            "--port=0",
            std::string("--interface=") + netns_fixture::kDeviceLink,
            "--bind-interfaces",
            "--dhcp-authoritative",
            "--dhcp-range=" + address + "," + address + ",255.255.255.0,10m",
            "--dhcp-leasefile=" + (folder_ / (name + ".leases")).string(),
            "--pid-file=",
            "--user=root",
            "--log-facility=" + (folder_ / (name + ".log")).string()};
        std::string error;
        const bool started = dhcp_server_.Start(argv, /*capture_output=*/false, &error, /*own_group=*/true);
        RIGSET_NETWORK_MANAGER_REQUIRE(started, "dnsmasq: " + error);
    }

    // nmcli on the daemon's private bus; its exit status.
    int Nmcli(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"env", "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (folder_ / "bus").string(),
                                      "nmcli"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return net_->Host().RunProgram(argv);
    }

    bool WaitForLines(const QStringList& lines) {
        return QTest::qWaitFor(
            [&] {
                QStringList now;
                for (int i = 0; i < dlg_->adapter_combo_->count(); ++i) now << dlg_->adapter_combo_->itemText(i);
                return now == lines;
            },
            60000);
    }

    std::filesystem::path folder_;
    test_bus::ChildProcess network_manager_;
    test_bus::ChildProcess dhcp_server_;
};

// rig0 takes its address from a DHCP server (dnsmasq) in the devices'
// namespace.
class MainWindowNetworkManagerDhcpTest : public MainWindowNetworkManagerTest {
protected:
    std::string HostConfiguration() const override { return "dhcp"; }
    void BeforeNetworkManager() override { StartDhcpServer("192.0.2.50"); }
};

// The helper adds 172.31.100.1 for a device in another network; NetworkManager
// reapplies its connection and the address goes. The window's list follows,
// and the next search adds the address again, listens there and finds the
// device, with no "Search Failed" box; NetworkManager leaves the address to
// the next searches.
TEST_F(MainWindowNetworkManagerTest, AnAddressNetworkManagerTookAwayIsAddedAgainByTheNextSearch) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    std::atomic<int> added{-1};
    platform::Worker worker;
    worker.Start(
        [&](platform::StopToken stop) { added = dlg_->AddSecondaryAddress(stop, 0, Address("172.31.100.1")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.load() != -1; }, 30000));
    worker.Join();
    ASSERT_EQ(added.load(), 1);
    ASSERT_TRUE(Search());
    EXPECT_EQ(LocalSocketAddress().load(), Address("172.31.100.1"));
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);

    ASSERT_EQ(Nmcli({"--wait", "10", "device", "reapply", netns_fixture::kHostLink}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::InterfaceIndexOfAddress(Address("172.31.100.1")) == 0; }, 60000))
        << "NetworkManager left the added address";
    ASSERT_NO_FATAL_FAILURE(WaitForTheAddedAddressGone("192.0.2.1", "192.0.2.1 | veth"));

    for (int search = 0; search < 2; ++search) {
        SCOPED_TRACE(search);
        dlg_->device_list_->setRowCount(0);
        ASSERT_NO_FATAL_FAILURE(SearchAddsTheAddressAgain("172.31.100.1"));
    }
    ExpectTheAddedAddressLast("172.31.100.1", "192.0.2.1 | veth");
}

// The DHCP server hands out another address and NetworkManager takes the new
// lease while the window runs: the list shows the new address and the next
// search listens there and finds the device, with no box.
TEST_F(MainWindowNetworkManagerDhcpTest, ANewLeaseIsShownAndSearchedOn) {
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_TRUE(WaitForLines({"192.0.2.50 | veth"}));
    ASSERT_TRUE(Search());
    EXPECT_EQ(LocalSocketAddress().load(), Address("192.0.2.50"));
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);

    StartDhcpServer("192.0.2.60");
    if (HasFatalFailure()) return;
    ASSERT_EQ(Nmcli({"--wait", "30", "connection", "up", "rigset-test"}), 0);
    ASSERT_TRUE(WaitForLines({"192.0.2.60 | veth"}));
    boxes_.clear();
    dlg_->device_list_->setRowCount(0);
    ASSERT_TRUE(Search());
    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_EQ(LocalSocketAddress().load(), Address("192.0.2.60"));
    EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
}

}  // namespace network_manager_test
