// The run's shared listener hands an exchange its device's answers as a
// finder of its own would: the callback learns the MAC each answer reports,
// so that a question ends as soon as the device it names has answered.

#include <gtest/gtest.h>

#include <string>

#include "cli/run/adapter_exchanges.h"
#include "discovery/device_key.h"
#include "discovery/device_table.h"
#include "platform/net_namespace.h"
#include "platform/stop.h"
#include "tests/cli/cli_lab.h"

namespace cli_test {
namespace {

using AdapterExchangesTest = CliLab;

TEST_F(AdapterExchangesTest, AnAnswerAtTheAddressReachesTheCallbackWithItsMac) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    platform::NetNamespace::Scope in_host(net_->Host());
    ASSERT_TRUE(in_host.Entered());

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

}  // namespace
}  // namespace cli_test
