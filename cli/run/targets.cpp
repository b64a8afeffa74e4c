#include "cli/run/targets.h"

#include <cstring>
#include <set>
#include <unordered_map>

#include "discovery/main_texts.h"
#include "cli/cli_texts.h"
#include "cli/run/device_identity.h"
#include "discovery/discovery_exchange.h"
#include "discovery/firewall_rule.h"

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

bool SearchDevices(const Adapter& adapter, const Environment& env, platform::StopToken stop,
                   std::vector<ssdp::DeviceSlot>& found, Language l, std::string& error,
                   ssdp::ExchangeResult* outcome) {
    if (env.firewall) {
        const auto firewall = env.firewall();
        if (firewall) firewall->SetStopToken(stop);
        hostnet::EnsureFirewallRule(firewall.get(), adapter.record.friendly_name);
    }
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
        error = main_texts::SearchFailedText(l);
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

// A command that talks to the device at its address refuses every device
// whose address another device of the search or of the run shares: what
// answers there is not known. Nothing is sent to them.
void RefuseSharedAddresses(std::vector<Target>& targets, const std::vector<ssdp::DeviceSlot>& found, Language l) {
    std::unordered_map<platform::Ipv4, std::set<std::string>> macs;
    for (const ssdp::DeviceSlot& slot : found) macs[SlotIp(slot)].insert(SlotLabel(slot));
    for (const Target& t : targets) {
        if (t.slot) macs[t.ip].insert(SlotLabel(*t.slot));
    }
    for (Target& t : targets) {
        if (!t.slot || !t.failure.empty()) continue;
        const std::set<std::string>& at = macs[t.ip];
        if (at.size() < 2) continue;
        std::string names;
        for (const std::string& mac : at) names += (names.empty() ? "" : ", ") + mac;
        t.failure = SharedAddressText(platform::FormatIpv4(t.ip), names, l);
    }
}

}  // namespace

std::vector<Target> ResolveTargets(const Options& options, const std::vector<ssdp::DeviceSlot>& found, bool searched) {
    std::vector<Target> targets;
    std::vector<bool> taken(found.size(), false);
    DeviceIndex found_index;
    std::vector<DeviceId> found_ids;
    found_ids.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        found_ids.push_back(FoundDevice(found[i]));
        found_index.Add(found_ids.back(), i);
    }
    // The target a device already has: by the slot that answered, else (no
    // search, or no answer) by the address or MAC as named.
    std::vector<std::optional<std::size_t>> slot_target(found.size());
    DeviceIndex unmatched_index;
    std::vector<DeviceId> unmatched_ids;
    std::vector<std::size_t> unmatched_targets;
    for (const DeviceId& id : options.devices) {
        std::vector<std::size_t> answers;
        for (const std::size_t i : found_index.Candidates(id)) {
            if (SameDevice(found_ids[i], id)) answers.push_back(i);
        }
        if (answers.empty()) {
            std::optional<std::size_t> existing;
            for (const std::size_t u : unmatched_index.Candidates(id)) {
                if (SameDevice(unmatched_ids[u], id)) {
                    existing = unmatched_targets[u];
                    break;
                }
            }
            if (existing) {
                targets[*existing].also_named.push_back(id.text);
                continue;
            }
            Target t;
            t.label = id.text;
            t.ip = id.ip;
            // A known device is served as given (a search, when there was
            // one for other devices, did not hear it).
            if (id.known) t.slot = *id.known;
            if (searched && !t.slot) t.failure = NotFoundText(options.language);
            unmatched_index.Add(id, unmatched_ids.size());
            unmatched_ids.push_back(id);
            unmatched_targets.push_back(targets.size());
            targets.push_back(std::move(t));
            continue;
        }
        // An address that several devices answer for names each of them.
        for (const std::size_t i : answers) {
            if (slot_target[i]) {
                targets[*slot_target[i]].also_named.push_back(id.text);
                continue;
            }
            Target t;
            t.label = answers.size() > 1 ? id.text + " (" + SlotLabel(found[i]) + ")" : id.text;
            t.slot = found[i];
            t.ip = SlotIp(found[i]);
            t.searched = true;
            taken[i] = true;
            slot_target[i] = targets.size();
            targets.push_back(std::move(t));
        }
    }
    if (options.all) {
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (taken[i]) continue;
            const std::string_view type = ssdp::FieldText(found[i].device_type);
            if (type.substr(0, options.type_prefix.size()) != options.type_prefix) continue;
            Target t;
            t.label = SlotLabel(found[i]);
            t.slot = found[i];
            t.ip = SlotIp(found[i]);
            t.searched = true;
            targets.push_back(std::move(t));
        }
    }
    if (options.ReachesByAddress()) RefuseSharedAddresses(targets, found, options.language);
    return targets;
}

}  // namespace cli
