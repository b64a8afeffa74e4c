#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <memory>
#include <thread>

#include "discovery/firewall_rule.h"
#include "platform/dbus/firewalld_client.h"
#include "tests/fakes/firewalld/private_bus.h"
#include "tests/support/qt_app.h"
#include "platform/stop.h"

namespace {

class FirewallRuleTest : public testing::Test {
protected:
    void SetUp() override {
        test_support::App();
        std::string error;
        ASSERT_TRUE(bus_.Start(&error)) << error;
    }

    void StartFirewalld(const QStringList& options) {
        std::string error;
        ASSERT_TRUE(firewalld_.Start(bus_.Address(), options, &error)) << error;
        client_ = platform::FirewalldClient::OnBus(bus_.Address());
    }

    QStringList AddPortCalls() const { return firewalld_.Calls().filter(QStringLiteral("addPort")); }

    test_bus::PrivateBus bus_;
    test_bus::FakeFirewalld firewalld_;
    std::unique_ptr<platform::FirewalldClient> client_;
};

TEST_F(FirewallRuleTest, AbsentPortIsAddedToTheInterfacesZoneOnce) {
    StartFirewalld({"--interface", "rig0=work"});
    EXPECT_EQ(hostnet::FirewallRuleOutcome::kOpen, hostnet::EnsureFirewallRule(client_.get(), "rig0"));
    EXPECT_EQ(client_->QueryPort("work", "1901", "udp"), std::optional<bool>(true));
    // A second search finds the port open and leaves it.
    EXPECT_EQ(hostnet::FirewallRuleOutcome::kOpen, hostnet::EnsureFirewallRule(client_.get(), "rig0"));
    EXPECT_EQ(AddPortCalls(), QStringList{"addPort(work,1901,udp,0)"});
    EXPECT_EQ(client_->QueryPort("public", "1901", "udp"), std::optional<bool>(false));
}

TEST_F(FirewallRuleTest, OpenPortIsLeftAlone) {
    StartFirewalld({"--interface", "rig0=work", "--port", "work=1901/udp"});
    EXPECT_EQ(hostnet::FirewallRuleOutcome::kOpen, hostnet::EnsureFirewallRule(client_.get(), "rig0"));
    EXPECT_TRUE(AddPortCalls().isEmpty());
    EXPECT_TRUE(firewalld_.Calls().contains("queryPort(work,1901,udp)"));
}

TEST_F(FirewallRuleTest, InterfaceInNoZoneUsesTheDefaultZone) {
    StartFirewalld({"--default-zone", "home", "--interface", "eth9=dmz"});
    EXPECT_EQ(hostnet::FirewallRuleOutcome::kOpen, hostnet::EnsureFirewallRule(client_.get(), "rig0"));
    EXPECT_EQ(AddPortCalls(), QStringList{"addPort(home,1901,udp,0)"});
}

TEST_F(FirewallRuleTest, UnknownZoneIsReportedAsNotFoundAndNothingIsAdded) {
    StartFirewalld({});
    EXPECT_EQ(client_->QueryPort("nosuchzone", "1901", "udp"), std::nullopt);
    const hostnet::FirewallRuleState state = hostnet::FindFirewallRule(*client_, "nosuchzone");
    EXPECT_FALSE(state.found);
    EXPECT_FALSE(client_->AddPort("nosuchzone", "1901", "udp"));
}

TEST_F(FirewallRuleTest, NoFirewalldOnTheBusIsNoFirewall) {
    // The bus runs, but nothing owns firewalld's name.
    auto client = platform::FirewalldClient::OnBus(bus_.Address());
    EXPECT_FALSE(client->Available());
    EXPECT_EQ(hostnet::FirewallRuleOutcome::kNoFirewall, hostnet::EnsureFirewallRule(client.get(), "rig0"));
    EXPECT_EQ(hostnet::FirewallRuleOutcome::kNoFirewall, hostnet::EnsureFirewallRule(nullptr, "rig0"));
}

// A stalled bus or firewalld costs each call its short time-out at most,
// the availability check included, and a stop ends a waiting call at once.
TEST_F(FirewallRuleTest, StalledPeersCostEachCallItsTimeOutAtMost) {
    using Clock = std::chrono::steady_clock;
    StartFirewalld({"--interface", "rig0=work"});
    auto client = platform::FirewalldClient::OnBus(bus_.Address(), 300);
    ASSERT_TRUE(client->Available());

    firewalld_.Pause();
    auto t0 = Clock::now();
    EXPECT_EQ(client->ZoneOfInterface("rig0"), std::nullopt);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));

    platform::StopSource stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request_stop();
    });
    auto client2 = platform::FirewalldClient::OnBus(bus_.Address(), 10000);
    client2->SetStopToken(stop.get_token());
    t0 = Clock::now();
    EXPECT_EQ(client2->QueryPort("work", "1901", "udp"), std::nullopt);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
    stopper.join();
    firewalld_.Resume();

    bus_.Pause();
    t0 = Clock::now();
    EXPECT_FALSE(client->Available());
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));
    bus_.Resume();
}

// A question that may need a password waits as long as a person needs to
// type one, far beyond the bus time-out (a password typed after 5 s once
// failed the search): firewalld answers after a pause of several bus
// time-outs, and the answer counts. The zone question, which needs none,
// keeps the short time-out.
TEST_F(FirewallRuleTest, QuestionsThatMayNeedAPasswordWaitForThePerson) {
    using Clock = std::chrono::steady_clock;
    StartFirewalld({"--interface", "rig0=work", "--port", "work=1901/udp"});
    auto client = platform::FirewalldClient::OnBus(bus_.Address(), 300, 60000);
    ASSERT_TRUE(client->Available());
    firewalld_.Pause();
    auto t0 = Clock::now();
    EXPECT_EQ(client->ZoneOfInterface("rig0"), std::nullopt);
    EXPECT_EQ(client->LastError(), platform::FirewallCallError::kNoReply);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1500));

    std::jthread person([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        firewalld_.Resume();
    });
    t0 = Clock::now();
    EXPECT_EQ(client->QueryPort("work", "1901", "udp"), std::optional<bool>(true));
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(1000));
    EXPECT_EQ(client->LastError(), platform::FirewallCallError::kNone);
}

TEST(FirewalldClient, UnreachableBusIsUnavailable) {
    test_support::App();
    auto client = platform::FirewalldClient::OnBus("unix:path=/nonexistent/rigset-test-bus");
    EXPECT_FALSE(client->Available());
    EXPECT_EQ(client->ZoneOfInterface("rig0"), std::nullopt);
    EXPECT_EQ(hostnet::FirewallRuleOutcome::kNoFirewall, hostnet::EnsureFirewallRule(client.get(), "rig0"));
}

}  // namespace
