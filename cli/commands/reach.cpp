#include "cli/commands/reach.h"

#include <algorithm>
#include <vector>

#include "discovery/main_texts.h"
#include "discovery/net_helper_texts.h"
#include "discovery/opening_texts.h"
#include "cli/cli_texts.h"
#include "discovery/arp_check.h"
#include "discovery/free_host.h"
#include "platform/ipv4_interfaces.h"
#include "platform/net_helper_protocol.h"
#include "platform/worker.h"

namespace cli {

namespace {

// A device's result is one line: a text's line breaks, with the spaces
// around them, become one space.
std::string OneLine(const std::string& text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The helper's problem in words where it is one, else `fallback`.
std::string HelperProblemOr(Language l, int error, std::string fallback) {
    if (const char* words = net_helper_texts::ProblemText(l, error)) return words;
    return fallback;
}

// Whether the helper refused the address because a network of the chosen
// adapter itself holds it already (its prefix shorter than 24), not
// another adapter's.
bool OnThisAdapter(int error, int interface_index, platform::Ipv4 candidate) {
    if (platform::net_helper::RefusalOfError(error) != platform::net_helper::kNetworkOnLink) return false;
    std::vector<platform::Ipv4Link> links;
    if (platform::ListIpv4Links(links) != 0) return false;
    for (const platform::Ipv4Link& link : links) {
        for (const platform::Ipv4InterfaceAddress& a : link.addresses) {
            const int prefix = std::min(a.prefix_length, 24);
            const platform::Ipv4 mask = platform::PrefixMask(prefix);
            if ((a.address & mask) == (candidate & mask)) return link.index == interface_index;
        }
    }
    return false;
}

std::string AddSecondaryAddress(const CommandContext& c, const hostnet::Ipv4Bytes& device, platform::StopToken stop) {
    const Language l = c.options.language;
    hostnet::AdapterTable& adapters = c.adapter.run->adapters;
    // One secondary address at a time, the run's turn: the devices of one
    // network share it. A device waits for the turn only within its own
    // time limit, and the ARP probes, the helper and the settle pause of the
    // device that holds it all end at that device's.
    Turn& turn = c.adapter.run->address_turn;
    if (!turn.Take(stop)) return InterruptedText(l);
    const TurnHeld held(turn);
    const auto record = adapters.Record(c.adapter.index);
    if (!record) return NoAdapterText(l);
    if (hostnet::SharesNetwork(*record, device)) return {};  // another device's run added it
    if (!c.options.yes) {
        return std::string(opening_texts::SubnetMismatchText(l)) + " (--yes) " +
               opening_texts::AllocationCanceledText(l);
    }
    const platform::Ipv4 source = record->LastAddress().value_or(0);
    auto probe = [&](platform::Ipv4 target, platform::StopToken token) {
        platform::ArpProbeRequest request;
        request.interface_index = record->interface_index;
        request.source = source;
        request.target = target;
        request.timeout = c.env.arp_timeout;
        return c.env.arp_probe(request, token).code;
    };
    const hostnet::FreeHost found = hostnet::FindFreeHost(device, hostnet::Bytes(source)[3], probe, stop);
    if (stop.stop_requested()) return InterruptedText(l);
    if (found.code == platform::kArpAnswered) return main_texts::AddFailedText(l);
    if (found.code != platform::kArpNoAnswer) {
        return HelperProblemOr(l, found.code,
                               main_texts::FillNumbers(main_texts::SendArpFailedPattern(l), {found.code}));
    }
    if (const int error = hostnet::AddSecondaryAddress(adapters, c.adapter.index, found.candidate, stop); error != 0) {
        if (OnThisAdapter(error, record->interface_index, found.candidate)) {
            return net_helper_texts::NetworkOnThisAdapterText(l, record->friendly_name);
        }
        return HelperProblemOr(l, error, main_texts::AddFailedText(l));
    }
    // The adapter settles before the device is talked to, as after the
    // window's box.
    if (!platform::SleepFor(stop, c.env.secondary_settle)) return InterruptedText(l);
    return {};
}

std::string MakeReachableText(const CommandContext& c, platform::Ipv4 ip, platform::StopToken stop) {
    const Language l = c.options.language;
    const hostnet::Ipv4Bytes device = hostnet::Bytes(ip);
    if (!hostnet::IsUnicastDeviceAddress(device)) return opening_texts::NotUnicastText(l, device[0]);
    const auto record = c.adapter.run->adapters.Record(c.adapter.index);
    if (!record || record->address_count == 0) return opening_texts::InvalidAdapterText(l);
    if (!hostnet::SharesNetwork(*record, device)) return AddSecondaryAddress(c, device, stop);
    return {};
}

std::string CheckNeighbourText(const CommandContext& c, platform::Ipv4 ip, const std::string& mac,
                               platform::StopToken stop, std::vector<platform::MacAddress>* stations) {
    const Language l = c.options.language;
    const auto now = c.adapter.run->adapters.Record(c.adapter.index);
    hostnet::ArpTableCheckRequest request;
    request.interface_index = now ? now->interface_index : 0;
    request.source = now ? now->LastAddress().value_or(0) : 0;
    request.target = ip;
    request.device_ip = platform::FormatIpv4(ip);
    request.device_mac = mac;
    request.probe_timeout = c.env.arp_check_wait;
    switch (hostnet::CheckArpTable(request, c.env.arp_probe, c.env.neighbours, stop, stations)) {
        case hostnet::ArpTableVerdict::kPass:
            return {};
        case hostnet::ArpTableVerdict::kUnreadable:
            return main_texts::ArpTableFailedText(l);
        case hostnet::ArpTableVerdict::kConflict:
            return main_texts::ArpConflictText(l);
    }
    return {};
}

}  // namespace

std::string MakeReachable(const CommandContext& c, platform::Ipv4 ip, platform::StopToken stop) {
    return OneLine(MakeReachableText(c, ip, std::move(stop)));
}

std::string CheckNeighbour(const CommandContext& c, platform::Ipv4 ip, const std::string& mac, platform::StopToken stop,
                           std::vector<platform::MacAddress>* stations) {
    return OneLine(CheckNeighbourText(c, ip, mac, std::move(stop), stations));
}

}  // namespace cli
