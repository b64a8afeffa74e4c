#include "cli/commands/confirm.h"

#include <cstring>
#include <exception>
#include <vector>

#include "cli/cli_texts.h"
#include "cli/commands/reach.h"
#include "cli/run/adapter_exchanges.h"
#include "discovery/device_key.h"
#include "discovery/discovery_exchange.h"
#include "discovery/search_diagnosis.h"
#include "platform/net_helper_protocol.h"

namespace cli {

namespace {

struct AnswerAt {
    std::optional<ssdp::DeviceSlot> device;  // what answered at the address
    std::string failure;                     // not empty: nothing answered there, or the question failed
};

// One discovery request to the line's address, through the chosen adapter.
// A datagram to an address reaches the one station there whose MAC this
// computer resolved, the same that the command's own connection will reach:
// its first answer there ends the question.
AnswerAt AskAtAddress(const CommandContext& c, const Target& target, platform::StopToken stop) {
    const Language l = c.options.language;
    const std::string address = platform::FormatIpv4(target.ip);
    AnswerAt answer;
    platform::StopSource heard;
    const platform::StopCallback forward(stop, [&heard] { heard.request_stop(); });
    ssdp::ExchangeSettings settings;
    settings.local_address = c.adapter.local;
    settings.destination = target.ip;
    // A search addressed to the device, with its MAC, as the discovery
    // commands are.
    settings.arguments.USER_ARGUMENT1 = std::string(ssdp::FieldText(target.slot->mac));
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    settings.duration_ms = c.env.confirm_ms;
    settings.stop = heard.get_token();
    ssdp::DeviceTable table{ssdp::DeviceTable::NoLimit{}};
    ssdp::ExchangeResult result;
    try {
        result =
            RunSharedExchange(c.exchanges, settings, table, [&](const ssdp::ServiceFinder::ServiceUpdateEvent& event) {
                if (event.kind != ssdp::ServiceFinder::ServiceUpdateEvent::kResponse) return;
                std::string location;
                if (ssdp::ReduceLocation(event.description.Location(), location) && location == address) {
                    heard.request_stop();
                }
            });
    } catch (const std::exception& e) {
        result.result = 0;
        result.errors = e.what();
    }
    if (stop.stop_requested()) {
        answer.failure = InterruptedText(l);
        return answer;
    }
    for (const ssdp::DeviceSlot& slot : table.UsedSlots()) {
        if (std::memcmp(slot.ipv4, &target.ip, 4) == 0) {
            answer.device = slot;
            break;
        }
    }
    if (result.send_error != 0) {
        // Not sent: the system's reason, as a search names it.
        hostnet::SearchFacts facts;
        facts.adapter = c.adapter.record.friendly_name;
        facts.send_error = result.send_error;
        answer.failure = hostnet::JudgeSearch(facts, l).text;
    } else if (!answer.device) {
        answer.failure = NoAnswerAtText(address, l);
        if (result.Failed() && !result.errors.empty()) answer.failure += " (" + result.errors + ")";
        if (!c.unheard_cause.empty()) answer.failure += " (" + c.unheard_cause + ")";
    }
    return answer;
}

// What answered at a line's address against what the line says: empty when
// it is the line's device as the line says it is.
std::string CompareWithLine(const ssdp::DeviceSlot& answered, const ssdp::DeviceSlot& listed,
                            const std::string& address, Language l) {
    const std::string_view listed_type = ssdp::FieldText(listed.device_type);
    const bool same = ssdp::SameDeviceMac(ssdp::FieldText(answered.mac), ssdp::FieldText(listed.mac));
    if (same && ssdp::FieldText(answered.device_type) == listed_type) return {};
    std::string expected;
    if (!same) expected = std::string(ssdp::FieldText(listed.mac));
    if (ssdp::FieldText(answered.device_type) != listed_type) {
        expected += (expected.empty() ? "" : ", ") + std::string(listed_type);
    }
    const std::string there =
        std::string(ssdp::FieldText(answered.mac)) + ", " + std::string(ssdp::FieldText(answered.device_type));
    return OtherDeviceAtText(address, there, expected, l);
}

// A list's line asked at its address: no other station may answer ARP for
// the address (asked first: a shared address is refused before anything is
// added or sent), and the device that answers there must be the line's.
std::string ConfirmAtAddress(const CommandContext& c, const Target& target, ssdp::DeviceSlot& device,
                             platform::StopToken stop) {
    const Language l = c.options.language;
    const std::string address = platform::FormatIpv4(target.ip);
    std::vector<platform::MacAddress> stations;
    std::string neighbour =
        CheckNeighbour(c, target.ip, std::string(ssdp::FieldText(target.slot->mac)), stop, &stations);
    // Several stations at the address: whichever a request would reach,
    // what needs the address itself is refused, and the others are said
    // once at the run's end.
    if (stations.size() > 1) {
        c.adapter.run->stations.Add(target.ip, stations);
        return SharedAddressText(address, stations.size(), true, l,
                                 stations.size() >= platform::net_helper::kMaxAnswers);
    }
    if (std::string failure = MakeReachable(c, target.ip, stop); !failure.empty()) return failure;
    const AnswerAt answer = AskAtAddress(c, target, stop);
    if (!answer.failure.empty()) return answer.failure;
    if (std::string other = CompareWithLine(*answer.device, *target.slot, address, l); !other.empty()) return other;
    if (!neighbour.empty()) return neighbour;
    device = *answer.device;
    return {};
}

}  // namespace

std::string ConfirmDevice(const CommandContext& c, const Target& target, ssdp::DeviceSlot& device,
                          platform::StopToken stop) {
    if (!target.slot) return NotFoundText(c.options.language);
    device = *target.slot;
    if (!c.options.ReachesByAddress()) return {};
    if (target.ask_at_address) return ConfirmAtAddress(c, target, device, stop);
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
