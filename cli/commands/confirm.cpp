#include "cli/commands/confirm.h"

#include <cstring>
#include <exception>
#include <optional>

#include "cli/cli_texts.h"
#include "cli/run/adapter_exchanges.h"
#include "discovery/discovery_exchange.h"

namespace cli {

std::string ConfirmDevice(const CommandContext& c, const Target& target, ssdp::DeviceSlot& device,
                          platform::StopToken stop) {
    const Language l = c.options.language;
    if (!target.slot) return {};
    device = *target.slot;
    if (target.searched) return {};

    // The exchange ends as soon as the address has answered, or when the
    // device's stop comes.
    platform::StopSource answered;
    const platform::StopCallback forward(stop, [&answered] { answered.request_stop(); });
    const std::string address = platform::FormatIpv4(target.ip);
    ssdp::ExchangeSettings settings;
    settings.local_address = c.adapter.local;
    settings.destination = target.ip;
    // A search addressed to the listed device, as the discovery commands
    // are: its MAC goes with it.
    settings.arguments.USER_ARGUMENT1 = std::string(ssdp::FieldText(target.slot->mac));
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    settings.duration_ms = c.env.confirm_ms;
    settings.stop = answered.get_token();
    ssdp::DeviceTable table{ssdp::DeviceTable::NoLimit{}};
    ssdp::ExchangeResult result;
    try {
        result = RunSharedExchange(c.exchanges, settings, table, [&](const auto& event) {
            std::string location;
            if (ssdp::ReduceLocation(event.description.Location(), location) && location == address)
                answered.request_stop();
        });
    } catch (const std::exception& e) {
        result.result = 0;
        result.errors = e.what();
    }
    if (stop.stop_requested()) return InterruptedText(l);
    std::optional<ssdp::DeviceSlot> there;
    for (const ssdp::DeviceSlot& slot : table.UsedSlots()) {
        if (std::memcmp(slot.ipv4, &target.ip, 4) == 0) {
            there = slot;
            break;
        }
    }
    if (!there) {
        if (result.Failed() && !result.errors.empty()) return NoAnswerAtText(address, l) + " (" + result.errors + ")";
        return NoAnswerAtText(address, l);
    }
    const std::string mac(ssdp::FieldText(there->mac));
    const std::string type(ssdp::FieldText(there->device_type));
    const std::string listed_mac(ssdp::FieldText(target.slot->mac));
    const std::string listed_type(ssdp::FieldText(target.slot->device_type));
    const auto parsed = ParseReportedMac(mac);
    const bool same_mac = parsed && *parsed == ParseReportedMac(listed_mac);
    if (same_mac && type == listed_type) {
        device = *there;
        return {};
    }
    std::string expected;
    if (!same_mac) expected = listed_mac;
    if (type != listed_type) expected += (expected.empty() ? "" : ", ") + listed_type;
    return OtherDeviceAtText(address, mac + ", " + type, expected, l);
}

}  // namespace cli
