#include "cli/commands/confirm.h"

#include "cli/cli_texts.h"
#include "cli/commands/reach.h"

namespace cli {

std::string ConfirmDevice(const CommandContext& c, const Target& target, ssdp::DeviceSlot& device,
                          platform::StopToken stop) {
    if (!target.slot) return NotFoundText(c.options.language);
    device = *target.slot;
    if (!c.options.ReachesByAddress()) return {};
    // Reachable first: the command goes to the address.
    if (std::string failure = MakeReachable(c, target.ip, stop); !failure.empty()) return failure;
    // The ARP table is held against the MAC the device answered with, as the
    // main window holds it against its list's.
    if (!ssdp::FieldText(device.mac).empty()) {
        return CheckNeighbour(c, target.ip, std::string(ssdp::FieldText(device.mac)), stop);
    }
    return {};
}

}  // namespace cli
