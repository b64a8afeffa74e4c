#include "cli/run/targets.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "discovery/main_texts.h"
#include "cli/cli_texts.h"
#include "cli/run/device_identity.h"
#include "discovery/device_key.h"
#include "discovery/discovery_exchange.h"
#include "discovery/firewall_rule.h"
#include "discovery/search_diagnosis.h"

namespace cli {

std::optional<Adapter> ChooseAdapter(const std::string& name, Language l, std::string& error, bool& bad_input) {
    bad_input = false;
    std::vector<hostnet::AdapterRecord> records;
    const int status = hostnet::ReadAdapters(records);
    if (status != 0) {
        error = main_texts::FillNumbers(main_texts::kAdapterListFailedPattern, {status < 0 ? -status : status});
        return std::nullopt;
    }
    hostnet::AdapterTable& table = hostnet::ProcessAdapterTable();
    table.Assign(records);
    int index = name.empty() ? 0 : -1;
    for (int i = 0; !name.empty() && i < table.Count(); ++i) {
        if (table.Record(i)->friendly_name == name) index = i;
    }
    if (index < 0) {
        bad_input = true;
        error = UnknownAdapterText(name, l);
        return std::nullopt;
    }
    const auto record = table.Record(index);
    const auto local = table.LastAddress(index);
    if (!record) {
        error = NoAdapterText(l);
        return std::nullopt;
    }
    if (!local) {
        // The adapter the main window would search on has no address: the
        // ones that have one are named.
        std::vector<std::string> others;
        for (int i = 0; i < table.Count(); ++i) {
            const auto other = table.Record(i);
            const auto address = table.LastAddress(i);
            if (other && address) others.push_back(AdapterText(other->friendly_name, *address));
        }
        error = AdapterWithoutAddressText(record->friendly_name, !name.empty(), others, l);
        return std::nullopt;
    }
    return Adapter{index, *record, *local};
}

hostnet::FirewallRuleOutcome OpenDiscoveryPort(const Adapter& adapter, const Environment& env,
                                               platform::StopToken stop) {
    if (!env.firewall) return hostnet::FirewallRuleOutcome::kNoFirewall;
    const auto firewall = env.firewall();
    if (firewall) firewall->SetStopToken(stop);
    return hostnet::EnsureFirewallRule(firewall.get(), adapter.record.friendly_name);
}

bool SearchDevices(const Adapter& adapter, const Environment& env, platform::StopToken stop,
                   std::vector<ssdp::DeviceSlot>& found, Language l, std::string& error, ssdp::ExchangeResult* outcome,
                   hostnet::FirewallRuleOutcome* firewall) {
    const hostnet::FirewallRuleOutcome rule = OpenDiscoveryPort(adapter, env, stop);
    if (firewall != nullptr) *firewall = rule;
    ssdp::ExchangeSettings settings;
    settings.local_address = adapter.local;
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    settings.duration_ms = env.search_ms;
    settings.rounds = kSearchRounds;
    settings.receive_buffer = env.search_receive_buffer;
    settings.stop = stop;
    // The run's table: the commands that follow are acknowledged into it.
    ssdp::DeviceTable& table = RunDeviceTable();
    table.Clear();
    ssdp::ExchangeResult result;
    try {
        result = ssdp::RunDiscoveryExchange(settings, table, [](const auto&) {});
    } catch (const std::exception& e) {
        result.result = 0;
        result.errors = e.what();
    }
    if (outcome != nullptr) *outcome = result;
    if (result.Failed()) {
        if (result.send_error != 0) {
            hostnet::SearchFacts facts;
            facts.adapter = adapter.record.friendly_name;
            facts.send_error = result.send_error;
            error = hostnet::JudgeSearch(facts, l).text;
        } else {
            error = main_texts::SearchFailedText(l);
        }
        if (!result.errors.empty()) error += " (" + result.errors + ")";
        return false;
    }
    for (const ssdp::DeviceSlot& slot : table.UsedSlots()) {
        if (slot.mac[0] != 0) found.push_back(slot);
    }
    return true;
}

ssdp::DeviceTable& RunDeviceTable() {
    static ssdp::DeviceTable table{ssdp::DeviceTable::NoLimit{}};
    return table;
}

std::string SlotLabel(const ssdp::DeviceSlot& slot) { return std::string(ssdp::FieldText(slot.mac)); }

namespace {

platform::Ipv4 SlotIp(const ssdp::DeviceSlot& slot) {
    platform::Ipv4 ip = 0;
    std::memcpy(&ip, slot.ipv4, 4);
    return ip;
}

// What answers at an address is not known where several devices of the
// search or of the run share it: a command that talks to the device at its
// address refuses each of them, and a write refuses each that was named by
// the address. Nothing is sent to them; each is reached by its MAC.
void RefuseSharedAddresses(std::vector<Target>& targets, const std::vector<ssdp::DeviceSlot>& found,
                           const Options& options) {
    const bool by_address = options.ReachesByAddress();
    if (!by_address && !options.Writes()) return;
    std::unordered_map<platform::Ipv4, std::map<std::string, std::string>> at;  // device key -> MAC as reported
    for (const ssdp::DeviceSlot& slot : found)
        at[SlotIp(slot)].emplace(ssdp::DeviceKey(SlotLabel(slot)), SlotLabel(slot));
    for (const Target& t : targets) {
        if (t.slot) at[t.ip].emplace(ssdp::DeviceKey(SlotLabel(*t.slot)), SlotLabel(*t.slot));
    }
    for (Target& t : targets) {
        if (!t.slot || !t.failure.empty() || !(by_address || t.named_by_ip)) continue;
        const auto& macs = at[t.ip];
        if (macs.size() < 2) continue;
        std::string names;
        for (const auto& [key, mac] : macs) names += (names.empty() ? "" : ", ") + mac;
        t.failure = SharedAddressText(platform::FormatIpv4(t.ip), names, options.language);
    }
}

Target FoundTarget(std::string label, const ssdp::DeviceSlot& slot, bool named_by_ip) {
    Target t;
    t.label = std::move(label);
    t.ip = SlotIp(slot);
    t.slot = slot;
    t.searched = true;
    t.named_by_ip = named_by_ip;
    return t;
}

}  // namespace

std::vector<Target> ResolveTargets(const Options& options, const std::vector<ssdp::DeviceSlot>& found, bool searched) {
    // The run's devices, one record each; the search's answers, each with
    // the record it became.
    std::vector<Target> targets;
    std::vector<DeviceId> found_ids;
    found_ids.reserve(found.size());
    DeviceIndex found_index;
    for (std::size_t i = 0; i < found.size(); ++i) {
        found_ids.push_back(FoundDevice(found[i]));
        found_index.Add(found_ids.back(), i);
    }
    std::vector<std::optional<std::size_t>> target_of(found.size());
    // The records that no answer matched, by their names.
    DeviceIndex unmatched_index;
    for (const DeviceId& id : options.devices) {
        const bool by_ip = !id.by_mac && !id.known;
        std::vector<std::size_t> answers;
        for (const std::size_t i : found_index.Candidates(id)) {
            if (SameDevice(found_ids[i], id)) answers.push_back(i);
        }
        if (answers.empty()) {
            const std::vector<std::size_t> same = unmatched_index.Candidates(id);
            const auto existing = std::find_if(same.begin(), same.end(),
                                               [&](std::size_t at) { return SameDevice(targets[at].named, id); });
            if (existing != same.end()) {
                targets[*existing].also_named.push_back(id.text);
                continue;
            }
            Target t;
            t.label = id.text;
            t.ip = id.ip;
            t.named = id;
            t.named_by_ip = by_ip;
            // A known device is served as given, once confirmed (a search,
            // when there was one for other devices, did not hear it).
            if (id.known) t.slot = *id.known;
            if (searched && !t.slot) t.failure = NotFoundText(options.language);
            unmatched_index.Add(id, targets.size());
            targets.push_back(std::move(t));
            continue;
        }
        // An address that several devices answer for names each of them.
        for (const std::size_t i : answers) {
            if (target_of[i]) {
                targets[*target_of[i]].also_named.push_back(id.text);
                continue;
            }
            target_of[i] = targets.size();
            targets.push_back(FoundTarget(answers.size() > 1 ? id.text + " (" + SlotLabel(found[i]) + ")" : id.text,
                                          found[i], by_ip));
        }
    }
    if (options.all) {
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (target_of[i]) continue;
            const std::string_view type = ssdp::FieldText(found[i].device_type);
            if (type.substr(0, options.type_prefix.size()) != options.type_prefix) continue;
            targets.push_back(FoundTarget(SlotLabel(found[i]), found[i], false));
        }
    }
    RefuseSharedAddresses(targets, found, options);
    return targets;
}

}  // namespace cli
