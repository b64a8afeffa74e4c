#include "cli/run/device_identity.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "discovery/device_key.h"

namespace cli {

namespace {

// A name that carries a MAC gives it as its text.
std::string MacKey(const DeviceId& d) { return ssdp::DeviceKey(d.text); }

void Append(std::vector<std::size_t>& to, const std::vector<std::size_t>* from) {
    if (from != nullptr) to.insert(to.end(), from->begin(), from->end());
}

template <typename Map, typename Key>
const std::vector<std::size_t>* Find(const Map& map, Key key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

bool HasMac(const DeviceId& d) { return d.by_mac || d.known != nullptr; }
bool HasIp(const DeviceId& d) { return !d.by_mac || d.known != nullptr; }

bool SameDevice(const DeviceId& a, const DeviceId& b) {
    if (HasMac(a) && HasMac(b)) return MacKey(a) == MacKey(b);
    return HasIp(a) && HasIp(b) && a.ip == b.ip;
}

DeviceId FoundDevice(const ssdp::DeviceSlot& slot) {
    DeviceId id;
    id.text = std::string(ssdp::FieldText(slot.mac));
    std::memcpy(&id.ip, slot.ipv4, 4);
    id.mac = ParseReportedMac(id.text).value_or(platform::MacAddress{});
    id.known = std::make_shared<const ssdp::DeviceSlot>(slot);
    return id;
}

void DeviceIndex::Add(const DeviceId& d, std::size_t position) {
    if (HasMac(d)) by_mac_[MacKey(d)].push_back(position);
    if (HasIp(d)) by_ip_[d.ip].push_back(position);
    if (!HasMac(d)) by_ip_only_[d.ip].push_back(position);
}

std::vector<std::size_t> DeviceIndex::Candidates(const DeviceId& d) const {
    std::vector<std::size_t> found;
    if (HasMac(d)) {
        Append(found, Find(by_mac_, MacKey(d)));
        if (HasIp(d)) Append(found, Find(by_ip_only_, d.ip));
    } else {
        Append(found, Find(by_ip_, d.ip));
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace cli
