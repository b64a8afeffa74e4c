// The main window beside Debian's NetworkManager managing its adapter: the
// daemon runs in the window's host namespace (and a mount namespace and a
// private system bus of its own, tests/support/network_manager.sh) with a
// connection that gives rig0 its own address only. Reapplying that
// connection takes away the address the window's helper added, as on a
// desktop; the window must add it again for its next search.

#include "platform/ipv4_interfaces.h"
#include "rigset_test_paths.h"
#include "platform/worker.h"
#include "tests/app/main_window_network_fixture.h"
#include "tests/fakes/firewalld/child_process.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace network_manager_test {

platform::Ipv4 Address(const char* text) { return *platform::ParseIpv4(text); }

// Ends the test when NetworkManager cannot be had: skipped with the reason,
// failed under CI=true.
#define RIGSET_NETWORK_MANAGER_REQUIRE(ok, reason)                                                 \
    if (!(ok)) {                                                                                   \
        if (::netns_fixture::NamespaceRequired()) FAIL() << "NetworkManager: " << (reason);        \
        GTEST_SKIP() << "NetworkManager: " << (reason);                                            \
    }

class MainWindowNetworkManagerTest : public MainWindowNetworkTest {
protected:
    void SetUp() override {
        MainWindowNetworkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder_ = dir_.path() / "nm";
        std::filesystem::create_directories(folder_);
        // Started from this thread, which is in the host namespace: the
        // daemon manages rig0 there and sees nothing of the machine's links.
        std::string error;
        const bool started = network_manager_.Start(
            {RIGSET_SOURCE_DIR "/tests/support/network_manager.sh", folder_.string(), netns_fixture::kHostLink, netns_fixture::kHostCidr},
            /*capture_output=*/true, &error, /*own_group=*/true);
        RIGSET_NETWORK_MANAGER_REQUIRE(started, error);
        std::string line;
        const bool ready = network_manager_.ReadLine(&line, std::chrono::minutes(2)) && line == "ready";
        RIGSET_NETWORK_MANAGER_REQUIRE(ready, "did not start (its messages are above)");
    }

    void TearDown() override {
        MainWindowNetworkTest::TearDown();
        network_manager_.Stop();
    }

    // nmcli on the daemon's private bus; its exit status.
    int Nmcli(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"env", "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (folder_ / "bus").string(),
                                      "nmcli"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return net_->Host().RunProgram(argv);
    }

    std::filesystem::path folder_;
    test_bus::ChildProcess network_manager_;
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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return platform::InterfaceIndexOfAddress(Address("172.31.100.1")) == 0; }, 60000))
        << "NetworkManager left the added address";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hostnet::ProcessAdapterTable().LastAddress(0) == std::optional(Address("192.0.2.1")); }, 30000));
    EXPECT_EQ(dlg_->adapter_combo_->itemText(0), "192.0.2.1 | veth");

    for (int search = 0; search < 2; ++search) {
        SCOPED_TRACE(search);
        boxes_.clear();
        dlg_->device_list_->setRowCount(0);
        ASSERT_TRUE(Search());
        EXPECT_EQ(Captions(), std::vector<std::string>{});
        EXPECT_EQ(LocalSocketAddress().load(), Address("172.31.100.1"));
        EXPECT_EQ(dlg_->device_list_->rowCount(), 1);
        EXPECT_NE(platform::InterfaceIndexOfAddress(Address("172.31.100.1")), 0);
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return hostnet::ProcessAdapterTable().LastAddress(0) == std::optional(Address("172.31.100.1")); },
        30000));
    EXPECT_EQ(dlg_->adapter_combo_->itemText(0), "192.0.2.1 | veth");
}

}  // namespace network_manager_test
