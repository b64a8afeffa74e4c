// Why a search heard nothing, as the main window says it: a send the system
// refused, an adapter without link, a firewall that runs, firewalld's refusal.
// The window runs in a "host" namespace joined by a veth pair to the fake
// devices' namespace, so nothing it sends leaves the test.

#include "app/command_state.h"
#include "app/varnel_dlg.h"
#include "platform/firewall_zones.h"
#include "tests/app/main_window_network_fixture.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A search that heard nothing says why where the cause is known: a send the
// system refused, an adapter without link, a firewall that runs. Each is a
// box of its own after the search; a search that heard a device says nothing.
TEST_F(MainWindowNetworkTest, AnEmptySearchSaysWhyNothingWasHeard) {
    bool ufw = false;
    env_.firewall_files = [&ufw] {
        platform::FirewallFiles files;
        files.ufw = ufw;
        return files;
    };
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ufw = true;
    // Dropped answers: ufw is named with its allowance.
    ASSERT_NO_FATAL_FAILURE(SearchHearsTheDeviceThenNothing());
    EXPECT_EQ(Captions(), std::vector<std::string>{"No Device Answered"});
    EXPECT_NE(boxes_[0].text.find("ufw allow rigset"), std::string::npos) << boxes_[0].text;
    EXPECT_EQ(boxes_[0].icon, platform::BoxIcon::Information);

    // The peer's end goes down: no link.
    boxes_.clear();
    ASSERT_EQ(net_->Devices().RunProgram({"ip", "link", "set", netns_fixture::kDeviceLink, "down"}), 0);
    ASSERT_TRUE(Search());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 30000));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Search Failed"});
    EXPECT_NE(boxes_[0].text.find("rig0 has no link"), std::string::npos) << boxes_[0].text;

    // Every send refused (firewalld's panic mode does this): a failed search
    // named by its cause.
    boxes_.clear();
    ASSERT_EQ(net_->Devices().RunProgram({"ip", "link", "set", netns_fixture::kDeviceLink, "up"}), 0);
    ASSERT_EQ(net_->Host().RunProgram({"nft", "add", "table", "ip", "panic"}), 0);
    ASSERT_EQ(net_->Host().RunProgram({"nft", "add", "chain", "ip", "panic", "out",
                                       "{ type filter hook output priority 0 ; policy drop ; }"}),
              0);
    ASSERT_TRUE(Search());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.empty(); }, 30000));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Search Failed"});
    EXPECT_NE(boxes_[0].text.find("a firewall refuses what rigset sends"), std::string::npos) << boxes_[0].text;
}

// firewalld as Debian's policy answers a member without a password agent:
// every question about the zone's services and ports is refused.
class RefusingFirewall : public platform::FirewallZones {
public:
    bool Available() override { return true; }
    std::optional<std::string> ZoneOfInterface(const std::string&) override { return std::string("public"); }
    std::optional<bool> QueryService(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<bool> QueryPort(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    bool AddPort(const std::string&, const std::string&, const std::string&) override { return false; }
    platform::FirewallCallError LastError() const override { return platform::FirewallCallError::kNotAuthorized; }
};

// A search that firewalld would not let through and that heard nothing says
// so in a box, naming firewalld and the one-time allowance; one that heard a
// device does not.
TEST_F(MainWindowNetworkTest, FirewalldsRefusalIsToldAfterASearchThatHeardNothing) {
    env_.firewall = []() -> std::unique_ptr<platform::FirewallZones> { return std::make_unique<RefusingFirewall>(); };
    StartDevices({Device("00:11:22:33:44:01", "192.0.2.10")});
    Open();
    ASSERT_NO_FATAL_FAILURE(SearchHearsTheDeviceThenNothing());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Search Failed"});
    EXPECT_NE(boxes_[0].text.find("firewalld did not let rigset open UDP port 1901 (NotAuthorized)"), std::string::npos)
        << boxes_[0].text;
    EXPECT_NE(boxes_[0].text.find("firewall-cmd --permanent --add-service=rigset"), std::string::npos)
        << boxes_[0].text;
}

}  // namespace
