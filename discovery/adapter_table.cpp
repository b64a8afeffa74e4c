#include "discovery/adapter_table.h"

#include <algorithm>
#include <cerrno>

#include "platform/ipv4_interfaces.h"
#include "platform/net_helper.h"

namespace hostnet {

std::optional<Ipv4> AdapterRecord::LastAddress() const {
    if (address_count == 0) return std::nullopt;
    return addresses[address_count - 1u];
}

std::string AdapterRecord::ComboLine() const {
    std::string line;
    for (std::size_t i = address_count; i-- > 0;) {
        if (address_texts[i].empty()) continue;
        line = address_texts[i];
        break;
    }
    return line + " | " + description;
}

void OrderAddedLast(AdapterRecord& record, const std::vector<Ipv4>& added) {
    const auto held = record.addresses.begin() + record.address_count;
    std::vector<Ipv4> own;
    std::vector<Ipv4> last;
    for (auto a = record.addresses.begin(); a != held; ++a) {
        if (std::find(added.begin(), added.end(), *a) == added.end()) own.push_back(*a);
    }
    for (Ipv4 a : added) {
        if (std::find(record.addresses.begin(), held, a) != held) last.push_back(a);
    }
    std::size_t place = 0;
    for (const std::vector<Ipv4>* part : {&own, &last}) {
        for (Ipv4 a : *part) record.addresses[place++] = a;
    }
    for (std::string& text : record.address_texts) text.clear();
    if (!own.empty()) record.address_texts[own.size() - 1u] = platform::FormatIpv4(own.back());
}

void AdapterTable::Assign(std::vector<AdapterRecord> records) {
    if (records.size() > static_cast<std::size_t>(kMaxAdapters)) records.resize(kMaxAdapters);
    std::lock_guard lock(mutex_);
    for (AdapterRecord& r : records) {
        std::vector<Ipv4> added;
        for (const Added& a : added_)
            if (a.interface_index == r.interface_index) added.push_back(a.address);
        if (!added.empty()) OrderAddedLast(r, added);
    }
    records_ = std::move(records);
}

std::optional<AdapterRecord> AdapterTable::RecordOf(int interface_index) const {
    std::lock_guard lock(mutex_);
    for (const AdapterRecord& r : records_)
        if (r.interface_index == interface_index) return r;
    return std::nullopt;
}

bool AdapterTable::NoteAdded(int interface_index, Ipv4 address) {
    std::lock_guard lock(mutex_);
    for (const Added& a : added_)
        if (a.interface_index == interface_index && a.address == address) return false;
    added_.push_back({interface_index, address});
    return true;
}

void AdapterTable::ForgetAdded(int interface_index, Ipv4 address) {
    std::lock_guard lock(mutex_);
    std::erase_if(added_, [&](const Added& a) { return a.interface_index == interface_index && a.address == address; });
}

void AdapterTable::ForgetAdded() {
    std::lock_guard lock(mutex_);
    added_.clear();
}

std::vector<Ipv4> AdapterTable::AddedAddresses(int interface_index) const {
    std::lock_guard lock(mutex_);
    std::vector<Ipv4> out;
    for (const Added& a : added_)
        if (a.interface_index == interface_index) out.push_back(a.address);
    return out;
}

int AdapterTable::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(records_.size());
}

std::optional<AdapterRecord> AdapterTable::Record(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(records_.size())) return std::nullopt;
    return records_[static_cast<std::size_t>(index)];
}

std::optional<Ipv4> AdapterTable::LastAddress(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(records_.size())) return std::nullopt;
    return records_[static_cast<std::size_t>(index)].LastAddress();
}

bool AdapterTable::AppendAddress(int index, Ipv4 address) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(records_.size())) return false;
    AdapterRecord& r = records_[static_cast<std::size_t>(index)];
    // The adapters may have been read again since the kernel took it.
    const auto held = r.addresses.begin() + r.address_count;
    if (std::find(r.addresses.begin(), held, address) != held) return true;
    if (r.address_count >= kMaxAdapterAddresses) return false;
    r.addresses[r.address_count] = address;
    r.address_texts[r.address_count].clear();
    ++r.address_count;
    return true;
}

std::vector<Ipv4> AdapterTable::AllAddresses() const {
    std::lock_guard lock(mutex_);
    std::vector<Ipv4> all;
    for (const AdapterRecord& r : records_)
        all.insert(all.end(), r.addresses.begin(), r.addresses.begin() + r.address_count);
    return all;
}

AdapterTable& ProcessAdapterTable() {
    static AdapterTable table;
    return table;
}

int ReadAdapters(std::vector<AdapterRecord>& records) {
    records.clear();
    std::vector<platform::Ipv4Link> links;
    if (int err = platform::ListIpv4Links(links); err != 0) return err;
    for (const platform::Ipv4Link& link : links) {
        if (!platform::IsOfferedAdapter(link)) continue;
        if (records.size() == static_cast<std::size_t>(kMaxAdapters)) break;
        AdapterRecord r;
        r.interface_index = link.index;
        r.friendly_name = link.name;
        for (const platform::Ipv4InterfaceAddress& a : link.addresses) {
            if (r.address_count == kMaxAdapterAddresses) break;
            r.addresses[r.address_count++] = a.address;
        }
        if (r.address_count > 0)
            r.address_texts[r.address_count - 1u] = platform::FormatIpv4(r.addresses[r.address_count - 1u]);
        r.description = link.alias;
        if (r.description.empty()) r.description = platform::LinkDriverName(link.name);
        if (r.description.empty()) r.description = link.name;
        records.push_back(std::move(r));
    }
    return 0;
}

int AddSecondaryAddress(AdapterTable& table, int index, Ipv4 address, platform::StopToken stop) {
    std::optional<AdapterRecord> record = table.Record(index);
    if (!record) return EINVAL;
    if (record->address_count >= kMaxAdapterAddresses) return ENOSPC;
    // Noted first: the adapters are read again as soon as the kernel has it,
    // and the address must then already count as added.
    const bool new_note = table.NoteAdded(record->interface_index, address);
    if (int error = platform::NetHelperAddAddress(record->interface_index, address, std::move(stop)); error != 0) {
        if (new_note) table.ForgetAdded(record->interface_index, address);
        return error;
    }
    return table.AppendAddress(index, address) ? 0 : ENOSPC;
}

std::optional<AdapterRecord> RestoreAddedAddresses(const AdapterTable& table, int interface_index,
                                                   platform::StopToken stop, int* error) {
    if (error) *error = 0;
    const auto now = [interface_index]() -> std::optional<AdapterRecord> {
        std::vector<AdapterRecord> records;
        if (ReadAdapters(records) != 0) return std::nullopt;
        for (AdapterRecord& r : records)
            if (r.interface_index == interface_index) return std::move(r);
        return std::nullopt;
    };
    std::optional<AdapterRecord> record = now();
    if (!record) return std::nullopt;
    const std::vector<Ipv4> added = table.AddedAddresses(interface_index);
    bool restored = false;
    for (Ipv4 address : added) {
        const auto held = record->addresses.begin() + record->address_count;
        if (std::find(record->addresses.begin(), held, address) != held) continue;
        if (stop.stop_requested()) break;
        const int failed = platform::NetHelperAddAddress(interface_index, address, stop);
        if (failed != 0) {
            if (error && *error == 0) *error = failed;
            continue;
        }
        restored = true;
    }
    if (restored) record = now();
    if (record) OrderAddedLast(*record, added);
    return record;
}

}  // namespace hostnet
