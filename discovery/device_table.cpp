#include "discovery/device_table.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>

#include "discovery/device_key.h"
#include "platform/udp_socket.h"

namespace ssdp {

namespace {

// A whole text of decimal digits as a number; nullopt otherwise.
std::optional<int> DecimalNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Copies `bytes` bytes of a zero-filled message field into a slot field.
template <std::size_t N, std::size_t M>
void CopyBytes(char (&to)[N], const char (&from)[M], std::size_t bytes) {
    static_assert(N >= M);
    if (bytes > M) bytes = M;
    std::memcpy(to, from, bytes);
}

// Bytes of the MAC that a slot keeps; an answer finds its slot by the same
// bytes, so a longer MAC header still finds the slot it filled.
constexpr std::size_t kMacBytes = kMacFieldBytes;

std::string_view StoredMac(std::string_view mac) { return mac.substr(0, std::min(mac.size(), kMacBytes)); }

// The IP text of an answer cut as a slot keeps it, converted; nullopt (with a
// line on standard error) when it is no address.
std::optional<platform::Ipv4> AnswerIpv4(std::string_view ip, std::size_t bytes) {
    std::optional<platform::Ipv4> a = platform::ParseIpv4(ip.substr(0, std::min(ip.size(), bytes)));
    if (!a) std::cerr << "Failed to parse IP address." << std::endl;
    return a;
}

}  // namespace

void DeviceSlot::Clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

int DiscoveryArguments::Command() const { return DecimalNumber(USER_ARGUMENT5).value_or(-1); }

bool DiscoveryArguments::IsSettingCommand() const {
    int c = Command();
    return c == 1 || c == 3;
}

bool ReduceLocation(std::string_view location, std::string& address) {
    std::string out;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= location.size() || location[pos] != '.') return false;
            ++pos;
        }
        std::size_t start = pos;
        int value = 0;
        while (pos < location.size() && pos - start < 3 && location[pos] >= '0' && location[pos] <= '9') {
            value = value * 10 + (location[pos] - '0');
            ++pos;
        }
        if (pos == start || value > 255) return false;
        if (pos < location.size() && location[pos] >= '0' && location[pos] <= '9') return false;
        if (part > 0) out += '.';
        out += std::to_string(value);
    }
    address = out;
    return true;
}

void DeviceTable::Clear() {
    std::lock_guard lock(mutex_);
    if (!limited_) {
        slots_.clear();
        by_mac_.clear();
        return;
    }
    for (DeviceSlot& s : slots_) s.Clear();
}

DeviceSlot* DeviceTable::FreeSlot() {
    if (!limited_) {
        if (slots_.empty() || !slots_.back().IsFree()) slots_.emplace_back();
        return &slots_.back();
    }
    for (std::size_t i = 0; i < Usable(); ++i) {
        if (slots_[i].IsFree()) return &slots_[i];
    }
    return nullptr;
}

DeviceSlot* DeviceTable::Holder(std::string_view mac) {
    const std::string key = DeviceKey(mac);
    if (!limited_) {
        const auto it = by_mac_.find(key);
        return it == by_mac_.end() ? nullptr : &slots_[it->second];
    }
    for (std::size_t i = 0; i < Usable(); ++i) {
        if (!slots_[i].IsFree() && DeviceKey(FieldText(slots_[i].mac)) == key) return &slots_[i];
    }
    return nullptr;
}

bool DeviceTable::Keep(const DeviceSlot& device) {
    const std::string_view mac = StoredMac(FieldText(device.mac));
    std::lock_guard lock(mutex_);
    if (Holder(mac) != nullptr) return true;
    DeviceSlot* slot = FreeSlot();
    if (slot == nullptr) return false;
    *slot = device;
    if (!limited_) by_mac_.emplace(DeviceKey(FieldText(slot->mac)), slots_.size() - 1);
    return true;
}

DeviceSlot DeviceTable::Slot(int index) const {
    std::lock_guard lock(mutex_);
    if (!limited_ && static_cast<std::size_t>(index) >= slots_.size()) return {};
    return slots_.at(static_cast<std::size_t>(index));
}

std::array<DeviceSlot, DeviceTable::kSlotCount> DeviceTable::Snapshot() const {
    std::lock_guard lock(mutex_);
    std::array<DeviceSlot, kSlotCount> copy;
    std::copy_n(slots_.begin(), std::min<std::size_t>(slots_.size(), kSlotCount), copy.begin());
    return copy;
}

std::vector<DeviceSlot> DeviceTable::UsedSlots() const {
    std::lock_guard lock(mutex_);
    std::vector<DeviceSlot> used;
    for (const DeviceSlot& s : slots_) {
        if (!s.IsFree()) used.push_back(s);
    }
    return used;
}

int DeviceTable::UsedCount() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const DeviceSlot& s : slots_) n += s.IsFree() ? 0 : 1;
    return n;
}

AnswerOutcome DeviceTable::ApplyAnswer(const Message& answer, const DiscoveryArguments& arguments) {
    std::optional<int> flag = DecimalNumber(FieldText(answer.flag));
    if (!flag) return AnswerOutcome::kContinue;
    if (*flag == kReplyStop) return AnswerOutcome::kStop;
    bool found = *flag == kReplyFound;
    bool acknowledged = *flag == kReplyAcknowledged || *flag == kReplyAcknowledged2;
    if (!found && !acknowledged) return AnswerOutcome::kContinue;

    const std::string_view mac = StoredMac(FieldText(answer.mac));
    // An acknowledgement counts only from the device that the settings command
    // in progress addresses; during a search or a blink it changes nothing.
    if (acknowledged && (!arguments.IsSettingCommand() || !SameDeviceMac(mac, StoredMac(arguments.USER_ARGUMENT1)))) {
        return AnswerOutcome::kContinue;
    }

    std::lock_guard lock(mutex_);
    DeviceSlot* holder = Holder(mac);

    if (found) {
        // The first answer stays; one without a MAC names no device.
        if (holder != nullptr || mac.empty()) return AnswerOutcome::kContinue;
        std::string address;
        if (!ReduceLocation(FieldText(answer.location), address)) return AnswerOutcome::kContinue;
        DeviceSlot* slot = FreeSlot();
        if (slot == nullptr) return AnswerOutcome::kContinue;  // all 31 slots taken
        // A garbled address drops the answer; the devices after it are heard.
        const std::optional<platform::Ipv4> ipv4 = AnswerIpv4(FieldText(answer.ip), kIpFieldBytes);
        if (!ipv4) return AnswerOutcome::kContinue;
        slot->Clear();
        CopyText(slot->device_address, address, kAddressFieldBytes);
        CopyBytes(slot->ip, answer.ip, kIpFieldBytes);
        CopyBytes(slot->gateway, answer.gateway, kAddressFieldBytes);
        CopyBytes(slot->mask, answer.mask, kAddressFieldBytes);
        CopyBytes(slot->mac, answer.mac, kMacBytes);
        CopyBytes(slot->device_type, answer.device_type, kTypeFieldBytes);
        CopyBytes(slot->station_name, answer.info_3, kStationNameFieldBytes);
        CopyBytes(slot->firmware_version, answer.firmware_version, kFirmwareFieldBytes);
        std::memcpy(slot->ipv4, &*ipv4, 4);
        if (!limited_) by_mac_.emplace(DeviceKey(FieldText(slot->mac)), slots_.size() - 1);
        return AnswerOutcome::kContinue;
    }

    if (holder == nullptr) return AnswerOutcome::kContinue;
    // An acknowledgement whose address does not convert is no acknowledgement:
    // the slot stays as it was and the exchange waits for a sound one.
    const std::optional<platform::Ipv4> ipv4 = AnswerIpv4(FieldText(answer.ip), sizeof holder->ip - 1);
    if (!ipv4) return AnswerOutcome::kContinue;
    CopyText(holder->ip, FieldText(answer.ip));
    CopyText(holder->gateway, FieldText(answer.gateway));
    CopyText(holder->mask, FieldText(answer.mask));
    std::memcpy(holder->ipv4, &*ipv4, 4);
    return AnswerOutcome::kAcknowledged;
}

DeviceTable& ProcessDeviceTable() {
    static DeviceTable table;
    return table;
}

}  // namespace ssdp
