#include "cli/run/targets.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "discovery/main_texts.h"
#include "cli/cli_texts.h"
#include "cli/run/device_identity.h"
#include "discovery/device_key.h"
#include "discovery/discovery_exchange.h"
#include "discovery/firewall_rule.h"
#include "discovery/search_diagnosis.h"

namespace cli {

std::optional<Adapter> ChooseAdapter(const std::string& name, RunTables& run, Language l, std::string& error,
                                     bool& bad_input) {
    bad_input = false;
    std::vector<hostnet::AdapterRecord> records;
    const int status = hostnet::ReadAdapters(records);
    if (status != 0) {
        error = main_texts::FillNumbers(main_texts::kAdapterListFailedPattern, {status < 0 ? -status : status});
        return std::nullopt;
    }
    hostnet::AdapterTable& table = run.adapters;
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
    return Adapter{index, *record, *local, &run};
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
    ssdp::DeviceTable& table = adapter.run->devices;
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

std::string SlotLabel(const ssdp::DeviceSlot& slot) { return std::string(ssdp::FieldText(slot.mac)); }

namespace {

platform::Ipv4 SlotIp(const ssdp::DeviceSlot& slot) {
    platform::Ipv4 ip = 0;
    std::memcpy(&ip, slot.ipv4, 4);
    return ip;
}

std::string MacAndType(const ssdp::DeviceSlot& slot) {
    return SlotLabel(slot) + ", " + std::string(ssdp::FieldText(slot.device_type));
}

// Who answered the run's search at each address, each device once (its
// MAC, device_key.h), in the order they answered; found in constant time
// by address and device key, for fleets of thousands at one address.
class AnsweredAt {
public:
    explicit AnsweredAt(const std::vector<ssdp::DeviceSlot>& found) {
        for (const ssdp::DeviceSlot& slot : found) {
            Address& there = at_[SlotIp(slot)];
            if (there.by_key.emplace(ssdp::DeviceKey(SlotLabel(slot)), &slot).second) there.slots.push_back(&slot);
        }
    }
    const std::vector<const ssdp::DeviceSlot*>& There(platform::Ipv4 ip) const {
        static const std::vector<const ssdp::DeviceSlot*> none;
        const auto it = at_.find(ip);
        return it == at_.end() ? none : it->second.slots;
    }
    // The device of this MAC that answered at the address, if one did.
    const ssdp::DeviceSlot* At(platform::Ipv4 ip, std::string_view mac) const {
        const auto it = at_.find(ip);
        if (it == at_.end()) return nullptr;
        const auto same = it->second.by_key.find(ssdp::DeviceKey(mac));
        return same == it->second.by_key.end() ? nullptr : same->second;
    }

private:
    struct Address {
        std::vector<const ssdp::DeviceSlot*> slots;
        std::unordered_map<std::string, const ssdp::DeviceSlot*> by_key;
    };
    std::unordered_map<platform::Ipv4, Address> at_;
};

// A list's line against who answered at its address: empty with `device`
// the line's device as it answered (its MAC there, with the line's type);
// else what stood in the way.
std::string CheckListedLine(const AnsweredAt& answered, const ssdp::DeviceSlot& listed, platform::Ipv4 ip,
                            const ssdp::DeviceSlot*& device, Language l) {
    const std::string address = platform::FormatIpv4(ip);
    const std::vector<const ssdp::DeviceSlot*>& there = answered.There(ip);
    if (there.empty()) return NoAnswerAtText(address, l);
    const std::string listed_type(ssdp::FieldText(listed.device_type));
    const ssdp::DeviceSlot* same = answered.At(ip, ssdp::FieldText(listed.mac));
    if (same != nullptr && ssdp::FieldText(same->device_type) == listed_type) {
        device = same;
        return {};
    }
    const ssdp::DeviceSlot& shown = same != nullptr ? *same : *there.front();
    std::string answers = MacAndType(shown);
    if (same == nullptr && there.size() > 1) {
        answers += Pick(l, " and ", " 等 ") + std::to_string(there.size() - 1) + Pick(l, " more", " 台");
    }
    std::string expected;
    if (same == nullptr) expected = SlotLabel(listed);
    if (ssdp::FieldText(shown.device_type) != listed_type) expected += (expected.empty() ? "" : ", ") + listed_type;
    return OtherDeviceAtText(address, answers, expected, l);
}

// Where several devices answered for one address, what answers there is not
// one device: a command that talks to the device at its address refuses
// each of them, and a write refuses each that was named by the address.
// Nothing is sent to them; each is reached by its MAC. The devices there
// that the run does not name are said once, in a note.
void RefuseSharedAddresses(std::vector<Target>& targets, const AnsweredAt& answered, const Options& options,
                           std::vector<std::string>* notes) {
    const bool by_address = options.ReachesByAddress();
    if (!by_address && !options.Writes()) return;
    std::map<platform::Ipv4, std::set<std::string>> refused;  // address -> device keys of the run
    for (Target& t : targets) {
        if (!t.slot || !t.failure.empty() || !(by_address || t.named_by_ip)) continue;
        const std::size_t count = answered.There(t.ip).size();
        if (count < 2) continue;
        t.failure = SharedAddressText(platform::FormatIpv4(t.ip), count, by_address, options.language);
        refused[t.ip].insert(ssdp::DeviceKey(SlotLabel(*t.slot)));
    }
    if (notes == nullptr) return;
    for (const auto& [ip, named] : refused) {
        std::string others;
        for (const ssdp::DeviceSlot* slot : answered.There(ip)) {
            if (named.count(ssdp::DeviceKey(SlotLabel(*slot))) == 0)
                others += (others.empty() ? "" : ", ") + SlotLabel(*slot);
        }
        if (!others.empty()) notes->push_back(AlsoAtAddressText(platform::FormatIpv4(ip), others, options.language));
    }
}

Target FoundTarget(std::string label, const ssdp::DeviceSlot& slot, bool named_by_ip) {
    Target t;
    t.label = std::move(label);
    t.ip = SlotIp(slot);
    t.slot = slot;
    t.named_by_ip = named_by_ip;
    return t;
}

}  // namespace

std::vector<Target> ResolveTargets(const Options& options, const std::vector<ssdp::DeviceSlot>& found,
                                   std::vector<std::string>* notes) {
    const Language l = options.language;
    const AnsweredAt answered(found);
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
    auto unmatched = [&](const DeviceId& id, std::string failure, bool by_ip) {
        const std::vector<std::size_t> same = unmatched_index.Candidates(id);
        const auto existing =
            std::find_if(same.begin(), same.end(), [&](std::size_t at) { return SameDevice(targets[at].named, id); });
        if (existing != same.end()) {
            targets[*existing].also_named.push_back(id.text);
            return;
        }
        Target t;
        t.label = id.text;
        t.ip = id.ip;
        t.named = id;
        t.named_by_ip = by_ip;
        t.failure = std::move(failure);
        unmatched_index.Add(id, targets.size());
        targets.push_back(std::move(t));
    };
    for (const DeviceId& id : options.devices) {
        const bool by_ip = !id.by_mac && !id.known;
        std::vector<std::size_t> answers;
        if (id.known) {
            // A list's line is the device of its MAC, where the line says
            // it is and as what.
            const ssdp::DeviceSlot* device = nullptr;
            if (std::string refusal = CheckListedLine(answered, *id.known, id.ip, device, l); !refusal.empty()) {
                unmatched(id, std::move(refusal), false);
                continue;
            }
            answers.push_back(static_cast<std::size_t>(device - found.data()));
        } else {
            for (const std::size_t i : found_index.Candidates(id)) {
                if (SameDevice(found_ids[i], id)) answers.push_back(i);
            }
        }
        if (answers.empty()) {
            unmatched(id, NotFoundText(l), by_ip);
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
    RefuseSharedAddresses(targets, answered, options, notes);
    return targets;
}

bool LearnsAtAddresses(const Options& options) {
    if (!options.ReachesByAddress() || options.Writes() || options.all || options.devices.empty()) return false;
    return std::all_of(options.devices.begin(), options.devices.end(),
                       [](const DeviceId& id) { return id.known != nullptr; });
}

std::vector<Target> ListedTargets(const Options& options) {
    // The list's lines were merged as they were read: one line per device.
    std::vector<Target> targets;
    targets.reserve(options.devices.size());
    for (const DeviceId& id : options.devices) {
        Target t;
        t.label = id.text;
        t.ip = id.ip;
        t.slot = *id.known;
        t.ask_at_address = true;
        targets.push_back(std::move(t));
    }
    return targets;
}

}  // namespace cli
