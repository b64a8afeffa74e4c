// The main window's commands on one device, found by its MAC: new network
// settings (with the window's checks of the new address), the reset of the
// network settings and the LED blink. Each goes out as the window sends it:
// one discovery exchange addressed to the device's MAC, once the device is
// confirmed (confirm.h).

#include <bit>
#include <cstring>
#include <exception>

#include "discovery/apply_check.h"
#include "discovery/main_texts.h"
#include "cli/cli_texts.h"
#include "cli/commands/command_context.h"
#include "cli/commands/confirm.h"
#include "discovery/connection_info.h"
#include "cli/run/adapter_exchanges.h"
#include "discovery/discovery_exchange.h"

namespace cli {

namespace {

// The note for a gateway that set-address keeps: empty when the gateway
// lies inside the device's new network (or is none).
std::string KeptGatewayNote(const std::string& ip, const std::string& gateway, const std::string& mask, Language l) {
    const auto address = platform::ParseIpv4(ip);
    const auto router = platform::ParseIpv4(gateway);
    const auto netmask = platform::ParseIpv4(mask);
    if (!address || !router || !netmask || *router == 0) return {};
    if ((*address & *netmask) == (*router & *netmask)) return {};
    const int prefix = std::popcount(*netmask);
    return GatewayOutsideText(gateway, platform::FormatIpv4(*address & *netmask) + "/" + std::to_string(prefix), l);
}

DeviceOutcome SendCommand(const CommandContext& c, const ConnectionInfo& info, const char* command, int duration_ms,
                          platform::StopToken stop) {
    const Language l = c.options.language;
    const ssdp::ExchangeSettings settings =
        ssdp::CommandExchange(c.adapter.local, info.Arguments(), command, duration_ms, stop);
    ssdp::ExchangeResult result;
    try {
        result = RunSharedExchange(c.exchanges, settings, c.adapter.run->devices, [](const auto&) {});
    } catch (const std::exception& e) {
        result.result = 0;
        result.errors = e.what();
    }
    // The request went out when the exchange began: the device may have
    // taken it.
    if (stop.stop_requested()) {
        return {false, InterruptedAfterRequestText(l), {}, RequestSentText(l)};
    }
    // A blink waits for one pass only and reports nothing.
    if (result.Failed() && settings.arguments.Command() != 2) {
        return {false, main_texts::SearchFailedText(l), {}};
    }
    return {true, {}, {}};
}

}  // namespace

DeviceTask NetworkTask(const CommandContext& c) {
    return [&c](std::size_t index, platform::StopToken stop) -> DeviceOutcome {
        const Target& target = c.targets[index];
        const Language l = c.options.language;
        // What answers at a listed device's address is the device, and what
        // goes out is built from its answer; a shared address named by IP is
        // not written.
        ssdp::DeviceSlot device;
        if (std::string refusal = ConfirmDevice(c, target, device, stop); !refusal.empty()) return {false, refusal, {}};
        ConnectionInfo info;
        info.TakeDevice(device);
        info.local_address = platform::FormatIpv4(c.adapter.local);
        info.adapter_index = c.adapter.index;
        info.language_index = l;
        switch (c.options.command) {
            case Command::kSetAddress: {
                info.USER_ARGUMENT2 = c.options.new_ip;
                // The device keeps its own gateway and mask, as it answered
                // them, unless the command line gives others.
                info.USER_ARGUMENT3 = c.options.new_gateway.empty() ? info.gateway : c.options.new_gateway;
                info.USER_ARGUMENT4 = c.options.new_mask.empty() ? info.mask : c.options.new_mask;
                ApplyCheckInput input;
                input.new_ip = info.USER_ARGUMENT2;
                input.device_ip = info.device_ip;
                input.adapter_addresses = c.adapter.run->adapters.AllAddresses();
                input.interface_index = c.adapter.record.interface_index;
                input.source = c.adapter.local;
                input.language = l;
                input.probe_timeout = c.env.arp_timeout;
                std::string refusal;
                const bool pass = CheckNewDeviceAddress(
                    input, c.env.arp_probe,
                    [&refusal](const platform::BoxRequest& box) {
                        if (!refusal.empty()) refusal += " ";
                        refusal += box.text;
                    },
                    stop);
                if (stop.stop_requested()) return {false, InterruptedText(l), {}};
                if (!pass) return {false, refusal, {}};
                DeviceOutcome sent = SendCommand(c, info, ssdp::DiscoveryCommand::kSetNetwork, c.env.setting_ms, stop);
                // A gateway kept from the old network is said, with the way
                // to give another.
                if (sent.ok && c.options.new_gateway.empty()) {
                    sent.reason = KeptGatewayNote(info.USER_ARGUMENT2, info.USER_ARGUMENT3, info.USER_ARGUMENT4, l);
                }
                return sent;
            }
            case Command::kResetNetwork:
                return SendCommand(c, info, ssdp::DiscoveryCommand::kResetNetwork, c.env.setting_ms, stop);
            case Command::kBlink:
                if (!c.options.blink_on) return {true, {}, {}};
                return SendCommand(c, info, ssdp::DiscoveryCommand::kBlink, c.env.blink_ms, stop);
            default:
                return {false, "internal: not a network command", {}};
        }
    };
}

}  // namespace cli
