#include "cli/commands/version_question.h"

#include "cli/run/adapter_exchanges.h"
#include "cli/run/device_identity.h"
#include "discovery/device_key.h"
#include "discovery/discovery_exchange.h"

namespace cli {

std::optional<std::string> AskVersion(const CommandContext& c, const Target& target, std::chrono::milliseconds listen,
                                      platform::StopToken stop) {
    if (!target.slot) return std::nullopt;
    const DeviceId device = FoundDevice(*target.slot);
    ssdp::ExchangeSettings settings;
    settings.local_address = c.adapter.local;
    settings.destination = target.ip;
    settings.arguments.USER_ARGUMENT1 = device.text;
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    settings.duration_ms = static_cast<int>(listen.count());
    settings.stop = stop;
    // Whatever else answers at the address is handed on too: the device's
    // own search answer alone counts.
    std::optional<std::string> version;
    AskShared(c.exchanges, settings, [&](const ssdp::Message& answer) {
        if (ssdp::FieldText(answer.flag) != "1") return false;
        const std::string_view mac = ssdp::FieldText(answer.mac);
        if (mac.empty() || !ssdp::SameDeviceMac(mac, device.text)) return false;
        version = std::string(ssdp::FieldText(answer.firmware_version));
        return true;
    });
    return version;
}

}  // namespace cli
