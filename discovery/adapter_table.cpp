#include "discovery/adapter_table.h"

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
    if (address_count > 0) line = address_texts[address_count - 1u];
    return line + " | " + description;
}

void AdapterTable::Assign(std::vector<AdapterRecord> records) {
    if (records.size() > static_cast<std::size_t>(kMaxAdapters)) records.resize(kMaxAdapters);
    std::lock_guard lock(mutex_);
    records_ = std::move(records);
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
    if (int error = platform::NetHelperAddAddress(record->interface_index, address, std::move(stop)); error != 0)
        return error;
    return table.AppendAddress(index, address) ? 0 : ENOSPC;
}

}  // namespace hostnet
