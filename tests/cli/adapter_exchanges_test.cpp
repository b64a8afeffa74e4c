// The run's shared listener hands an exchange its device's answers as a
// finder of its own would: the callback learns the MAC each answer reports,
// so that a question ends as soon as the device it names has answered.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "cli/run/adapter_exchanges.h"
#include "discovery/device_key.h"
#include "discovery/device_table.h"
#include "platform/net_namespace.h"
#include "platform/stop.h"
#include "tests/cli/cli_lab.h"

namespace cli_test {
namespace {

class AdapterExchangesTest : public CliLab {
protected:
    // The devices answer discovery, and the test's thread stays in the host
    // namespace until the test's body has ended.
    void StartDiscoveryAndEnterTheHost() {
        ASSERT_NO_FATAL_FAILURE(StartDiscovery());
        in_host_.emplace(net_->Host());
        ASSERT_TRUE(in_host_->Entered());
    }

    void TearDown() override {
        in_host_.reset();
        CliLab::TearDown();
    }

    std::optional<platform::NetNamespace::Scope> in_host_;
};
using namespace std::chrono_literals;

// A question that only its own end or a stop ends: it listens a minute.
ssdp::ExchangeSettings LongQuestion(platform::Ipv4 local, const std::string& ip, const std::string& mac,
                                    platform::StopToken stop) {
    ssdp::ExchangeSettings settings;
    settings.local_address = local;
    settings.destination = *platform::ParseIpv4(ip);
    settings.arguments.USER_ARGUMENT1 = mac;
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    settings.duration_ms = 60000;
    settings.stop = stop;
    return settings;
}

// Whether `future` is ready within the test's own deadline; if not, `stop`
// ends the exchange so that the test fails at once rather than at its end.
template <typename T>
bool ReadyBeforeDeadline(std::future<T>& future, platform::StopSource& stop) {
    if (future.wait_for(10s) == std::future_status::ready) return true;
    stop.request_stop();
    future.wait();
    return false;
}

TEST_F(AdapterExchangesTest, AnAnswerAtTheAddressReachesTheCallbackWithItsMac) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(StartDiscoveryAndEnterTheHost());

    cli::AdapterExchanges shared(net_->HostAddress());
    platform::StopSource heard;
    ssdp::ExchangeSettings settings;
    settings.local_address = net_->HostAddress();
    settings.destination = *platform::ParseIpv4(IpOf(1));
    settings.arguments.USER_ARGUMENT1 = MacOf(1);
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    // Long enough that only the device's answer ends it on a busy machine.
    settings.duration_ms = 20000;
    settings.stop = heard.get_token();
    ssdp::DeviceTable table{ssdp::DeviceTable::NoLimit{}};
    std::string macs;
    const ssdp::ExchangeResult result =
        cli::RunSharedExchange(&shared, settings, table, [&](const ssdp::ServiceFinder::ServiceUpdateEvent& event) {
            macs += event.description.Mac() + " ";
            if (ssdp::SameDeviceMac(event.description.Mac(), MacOf(1))) heard.request_stop();
        });
    EXPECT_TRUE(heard.stop_requested()) << "answers' MACs: " << macs << result.errors;
    ASSERT_EQ(table.UsedSlots().size(), 1u);
    EXPECT_EQ(std::string(ssdp::FieldText(table.UsedSlots().front().ip)), IpOf(1));
}

// The answer is handed to the waiting exchange when it comes, not when the
// exchange's time runs out: a lost wake-up fails here at the test's
// deadline.
TEST_F(AdapterExchangesTest, AnAnswerWakesItsExchangeAtOnce) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(StartDiscoveryAndEnterTheHost());
    cli::AdapterExchanges shared(net_->HostAddress());
    platform::StopSource stop;
    const ssdp::ExchangeSettings settings = LongQuestion(net_->HostAddress(), IpOf(0), MacOf(0), stop.get_token());
    auto asked = std::async(std::launch::async, [&] {
        return shared.Ask(settings, [](const ssdp::Message& m) { return ssdp::FieldText(m.flag) == "1"; });
    });
    EXPECT_TRUE(ReadyBeforeDeadline(asked, stop)) << "the answer was not handed on when it came";
    EXPECT_FALSE(asked.get().Failed());
}

// A listener whose thread fails ends the exchange under way with its error
// at once, and every later one too: none waits its whole time for answers
// that nothing hears any more.
TEST_F(AdapterExchangesTest, AFailedListenerEndsEveryExchangeWithItsError) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(StartDiscoveryAndEnterTheHost());
    cli::AdapterExchanges shared(net_->HostAddress());
    platform::StopSource stop;
    // A device that is not there: only the end of the listener ends it.
    const ssdp::ExchangeSettings settings =
        LongQuestion(net_->HostAddress(), "192.0.2.77", "02:00:00:00:0F:0F", stop.get_token());
    std::promise<void> waiting;
    auto asked = std::async(std::launch::async, [&] {
        waiting.set_value();
        return shared.Ask(settings, [](const ssdp::Message&) { return false; });
    });
    waiting.get_future().wait();
    shared.BreakListener();
    ASSERT_TRUE(ReadyBeforeDeadline(asked, stop)) << "the exchange went on after its listener failed";
    const ssdp::ExchangeResult first = asked.get();
    EXPECT_TRUE(first.Failed());
    EXPECT_NE(first.errors.find("failed"), std::string::npos) << first.errors;

    auto later = std::async(std::launch::async,
                            [&] { return shared.Ask(settings, [](const ssdp::Message&) { return false; }); });
    ASSERT_TRUE(ReadyBeforeDeadline(later, stop)) << "a later exchange waited on a failed listener";
    const ssdp::ExchangeResult second = later.get();
    EXPECT_TRUE(second.Failed());
    EXPECT_EQ(second.errors, first.errors);
}

// Answers read from the listener but not handled when a round's time ran
// out are lost answers: the search says so and goes again for them.
TEST_F(AdapterExchangesTest, AnswersReadButNotHandledInTimeCountAsLost) {
    constexpr int kDevices = 20;
    for (int n = 0; n < kDevices; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(StartDiscoveryAndEnterTheHost());
    ssdp::ExchangeSettings settings;
    settings.local_address = net_->HostAddress();
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    settings.duration_ms = 400;
    settings.rounds = 1;
    ssdp::DeviceTable table{ssdp::DeviceTable::NoLimit{}};
    // Each answer takes long to handle: the burst is read at once, and most
    // of it is still waiting when the round ends.
    int handled = 0;
    const ssdp::ExchangeResult result =
        ssdp::RunDiscoveryExchange(settings, table, [&](const ssdp::ServiceFinder::ServiceUpdateEvent& event) {
            if (event.kind != ssdp::ServiceFinder::ServiceUpdateEvent::kResponse) return;
            ++handled;
            std::this_thread::sleep_for(150ms);
        });
    ASSERT_LT(handled, kDevices);
    EXPECT_EQ(result.lost + static_cast<long>(table.UsedSlots().size()), kDevices)
        << "lost " << result.lost << ", heard " << table.UsedSlots().size();
}

}  // namespace
}  // namespace cli_test
