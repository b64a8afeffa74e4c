#include "cli/commands/confirm.h"

#include <cstring>
#include <exception>
#include <vector>

#include "cli/cli_texts.h"
#include "cli/commands/reach.h"
#include "cli/run/adapter_exchanges.h"
#include "discovery/device_key.h"
#include "discovery/discovery_exchange.h"

namespace cli {

namespace {

struct Answers {
    std::vector<ssdp::DeviceSlot> there;  // the devices that answered at the address
    std::string failure;                  // not empty: the question could not be asked
};

// One discovery request to the address alone, through the chosen adapter.
// With `listed_mac` it ends as soon as that device has answered there;
// otherwise it listens its whole time, to hear every device there.
Answers AskAddress(const CommandContext& c, const Target& target, const std::string& listed_mac,
                   platform::StopToken stop) {
    const Language l = c.options.language;
    const std::string address = platform::FormatIpv4(target.ip);
    Answers answers;
    platform::StopSource heard;
    const platform::StopCallback forward(stop, [&heard] { heard.request_stop(); });
    ssdp::ExchangeSettings settings;
    settings.local_address = c.adapter.local;
    settings.destination = target.ip;
    // A search addressed to the device, as the discovery commands are: its
    // MAC goes with it when it is known.
    if (target.slot) settings.arguments.USER_ARGUMENT1 = std::string(ssdp::FieldText(target.slot->mac));
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    settings.duration_ms = c.env.confirm_ms;
    settings.stop = heard.get_token();
    ssdp::DeviceTable table{ssdp::DeviceTable::NoLimit{}};
    ssdp::ExchangeResult result;
    try {
        result =
            RunSharedExchange(c.exchanges, settings, table, [&](const ssdp::ServiceFinder::ServiceUpdateEvent& event) {
                if (listed_mac.empty() || event.kind != ssdp::ServiceFinder::ServiceUpdateEvent::kResponse) return;
                std::string location;
                if (ssdp::ReduceLocation(event.description.Location(), location) && location == address &&
                    ssdp::SameDeviceMac(event.description.Mac(), listed_mac)) {
                    heard.request_stop();
                }
            });
    } catch (const std::exception& e) {
        result.result = 0;
        result.errors = e.what();
    }
    if (stop.stop_requested()) {
        answers.failure = InterruptedText(l);
        return answers;
    }
    for (const ssdp::DeviceSlot& slot : table.UsedSlots()) {
        if (std::memcmp(slot.ipv4, &target.ip, 4) == 0) answers.there.push_back(slot);
    }
    if (answers.there.empty()) {
        answers.failure = NoAnswerAtText(address, l);
        if (result.Failed() && !result.errors.empty()) answers.failure += " (" + result.errors + ")";
    }
    return answers;
}

const ssdp::DeviceSlot* AnswerOf(const std::vector<ssdp::DeviceSlot>& there, const ssdp::DeviceSlot& listed) {
    for (const ssdp::DeviceSlot& slot : there) {
        if (ssdp::SameDeviceMac(ssdp::FieldText(slot.mac), ssdp::FieldText(listed.mac))) return &slot;
    }
    return nullptr;
}

std::string MacsOf(const std::vector<ssdp::DeviceSlot>& there) {
    std::string macs;
    for (const ssdp::DeviceSlot& slot : there) macs += (macs.empty() ? "" : ", ") + SlotLabel(slot);
    return macs;
}

std::string MacAndType(const ssdp::DeviceSlot& slot) {
    return SlotLabel(slot) + ", " + std::string(ssdp::FieldText(slot.device_type));
}

// What answered at a listed device's address against what the line says.
std::string CompareWithList(const std::vector<ssdp::DeviceSlot>& there, const ssdp::DeviceSlot& listed,
                            ssdp::DeviceSlot& device, const std::string& address, Language l) {
    const std::string listed_type(ssdp::FieldText(listed.device_type));
    const ssdp::DeviceSlot* same = AnswerOf(there, listed);
    if (same != nullptr && ssdp::FieldText(same->device_type) == listed_type) {
        device = *same;
        return {};
    }
    const ssdp::DeviceSlot& shown = same != nullptr ? *same : there.front();
    std::string answered = MacAndType(shown);
    for (const ssdp::DeviceSlot& slot : there) {
        if (&slot != &shown) answered += "; " + MacAndType(slot);
    }
    std::string expected;
    if (same == nullptr) expected = SlotLabel(listed);
    if (ssdp::FieldText(shown.device_type) != listed_type) expected += (expected.empty() ? "" : ", ") + listed_type;
    return OtherDeviceAtText(address, answered, expected, l);
}

}  // namespace

std::string ConfirmDevice(const CommandContext& c, const Target& target, ssdp::DeviceSlot& device,
                          platform::StopToken stop) {
    const Language l = c.options.language;
    const Options& o = c.options;
    const bool by_address = o.ReachesByAddress();
    if (target.slot) device = *target.slot;
    // Reachable first: the question and the command both go to the address.
    if (by_address) {
        if (std::string failure = MakeReachable(c, target.ip, stop); !failure.empty()) return failure;
    }
    // A write that goes to the device's address, or to a device the user
    // named by its address, hears every device there; where this run's
    // search heard them, it refused a shared address already (targets.h).
    const bool hear_all = o.Writes() && (by_address || target.named_by_ip) && !target.searched;
    const bool ask = hear_all || (!target.searched && target.slot);
    if (ask) {
        const std::string listed_mac = hear_all || !target.slot ? std::string() : SlotLabel(*target.slot);
        const Answers answers = AskAddress(c, target, listed_mac, stop);
        if (!answers.failure.empty()) return answers.failure;
        const std::string address = platform::FormatIpv4(target.ip);
        // The table took each device once (device_key.h).
        if (hear_all && answers.there.size() > 1) return SharedAddressText(address, MacsOf(answers.there), l);
        if (target.slot) {
            if (std::string refusal = CompareWithList(answers.there, *target.slot, device, address, l);
                !refusal.empty()) {
                return refusal;
            }
        } else {
            device = answers.there.front();
        }
    }
    // The ARP table is held against the MAC a search or a list gave for
    // the device, as the main window holds it against its list's.
    if (by_address && target.slot && !ssdp::FieldText(device.mac).empty()) {
        if (std::string failure = CheckNeighbour(c, target.ip, std::string(ssdp::FieldText(device.mac)), stop);
            !failure.empty()) {
            return failure;
        }
    }
    return {};
}

}  // namespace cli
