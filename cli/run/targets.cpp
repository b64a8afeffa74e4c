#include "cli/run/targets.h"

#include <cstring>

#include "discovery/main_texts.h"
#include "cli/cli_texts.h"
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
                   std::vector<ssdp::DeviceSlot>& found, Language l, std::string& error) {
    if (env.firewall) {
        const auto firewall = env.firewall();
        if (firewall) firewall->SetStopToken(stop);
        hostnet::EnsureFirewallRule(firewall.get(), adapter.record.friendly_name);
    }
    ssdp::ExchangeSettings settings;
    settings.local_address = adapter.local;
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    settings.duration_ms = env.search_ms;
    settings.stop = stop;
    // The process's table, as the main window's: the commands that follow
    // are acknowledged into it.
    ssdp::DeviceTable& table = ssdp::ProcessDeviceTable();
    table.Clear();
    ssdp::ExchangeResult result;
    try {
        result = ssdp::RunDiscoveryExchange(settings, table, [](const auto&) {});
    } catch (const std::exception& e) {
        result.result = 0;
        result.errors = e.what();
    }
    if (result.Failed()) {
        error = main_texts::SearchFailedText(l);
        if (!result.errors.empty()) error += " (" + result.errors + ")";
        return false;
    }
    const auto device_slots = table.Snapshot();
    for (int i = 0; i < ssdp::DeviceTable::kUsableSlots; ++i) {
        if (device_slots[static_cast<std::size_t>(i)].mac[0] != 0)
            found.push_back(device_slots[static_cast<std::size_t>(i)]);
    }
    return true;
}

std::string SlotLabel(const ssdp::DeviceSlot& slot) { return std::string(ssdp::FieldText(slot.mac)); }

std::vector<Target> ResolveTargets(const Options& options, const std::vector<ssdp::DeviceSlot>& found, bool searched) {
    std::vector<Target> targets;
    std::vector<bool> taken(found.size(), false);
    auto slot_ip = [](const ssdp::DeviceSlot& slot) {
        platform::Ipv4 ip = 0;
        std::memcpy(&ip, slot.ipv4, 4);
        return ip;
    };
    // The target a device already has: by the slot that answered, else (no
    // search, or no answer) by the address or MAC as named.
    std::vector<std::optional<std::size_t>> slot_target(found.size());
    auto same_name = [](const DeviceId& a, const DeviceId& b) {
        return a.by_mac == b.by_mac && (a.by_mac ? a.mac == b.mac : a.ip == b.ip);
    };
    std::vector<DeviceId> unmatched_ids;
    std::vector<std::size_t> unmatched_targets;
    for (const DeviceId& id : options.devices) {
        std::optional<std::size_t> slot_index;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const auto mac = ParseReportedMac(std::string(ssdp::FieldText(found[i].mac)));
            const bool match = id.by_mac || id.known ? (mac && *mac == id.mac) : slot_ip(found[i]) == id.ip;
            if (match) {
                slot_index = i;
                break;
            }
        }
        std::optional<std::size_t> existing;
        if (slot_index) {
            existing = slot_target[*slot_index];
        } else {
            for (std::size_t u = 0; u < unmatched_ids.size(); ++u) {
                if (same_name(unmatched_ids[u], id)) existing = unmatched_targets[u];
            }
        }
        if (existing) {
            targets[*existing].also_named.push_back(id.text);
            continue;
        }
        Target t;
        t.label = id.text;
        t.ip = id.ip;
        if (slot_index) {
            t.slot = found[*slot_index];
            t.ip = slot_ip(found[*slot_index]);
            taken[*slot_index] = true;
            slot_target[*slot_index] = targets.size();
        } else {
            // A known device is served as given (a search, when there was one
            // for other devices, did not hear it).
            if (id.known) t.slot = *id.known;
            unmatched_ids.push_back(id);
            unmatched_targets.push_back(targets.size());
        }
        if (searched && !t.slot) t.failure = NotFoundText(options.language);
        targets.push_back(std::move(t));
    }
    if (options.all) {
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (taken[i]) continue;
            const std::string_view type = ssdp::FieldText(found[i].device_type);
            if (type.substr(0, options.type_prefix.size()) != options.type_prefix) continue;
            Target t;
            t.label = SlotLabel(found[i]);
            t.slot = found[i];
            t.ip = slot_ip(found[i]);
            targets.push_back(std::move(t));
        }
    }
    return targets;
}

}  // namespace cli
