#include "discovery/connection_info.h"

#include <cstring>

ssdp::DiscoveryArguments ConnectionInfo::Arguments() const {
    ssdp::DiscoveryArguments a;
    a.USER_ARGUMENT1 = mac;
    a.USER_ARGUMENT2 = USER_ARGUMENT2;
    a.USER_ARGUMENT3 = USER_ARGUMENT3;
    a.USER_ARGUMENT4 = USER_ARGUMENT4;
    a.USER_ARGUMENT5 = USER_ARGUMENT5;
    return a;
}

void ConnectionInfo::TakeDevice(const ssdp::DeviceSlot& slot) {
    device_ip = ssdp::FieldText(slot.ip);
    gateway = ssdp::FieldText(slot.gateway);
    mask = ssdp::FieldText(slot.mask);
    mac = ssdp::FieldText(slot.mac);
    device_type = ssdp::FieldText(slot.device_type);
    firmware_version = ssdp::FieldText(slot.firmware_version);
    station_name = ssdp::FieldText(slot.station_name);
    std::memcpy(device_ipv4.data(), slot.ipv4, 4);
}

ConnectionInfo ConnectionInfoStore::Get() const {
    std::lock_guard lock(mutex_);
    return info_;
}

void ConnectionInfoStore::Update(const std::function<void(ConnectionInfo&)>& change) {
    std::lock_guard lock(mutex_);
    change(info_);
}

void ConnectionInfoStore::Reset() {
    std::lock_guard lock(mutex_);
    info_ = ConnectionInfo();
}

ConnectionInfoStore& ProcessConnectionInfo() {
    static ConnectionInfoStore store;
    return store;
}

std::atomic<int>& SelectedAdapterIndex() {
    static std::atomic<int> index{0};
    return index;
}

std::atomic<platform::Ipv4>& LocalSocketAddress() {
    static std::atomic<platform::Ipv4> address{0};
    return address;
}
