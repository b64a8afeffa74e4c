#pragma once

// The record that describes the selected device and carries the discovery
// arguments, handed to each new debug window; and the chosen adapter as the
// last search (or opening) took it. One process-wide instance each, shared
// by the main window's threads.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "discovery/device_table.h"
#include "platform/language.h"
#include "platform/udp_socket.h"

struct ConnectionInfo {
    std::string local_address;  // the chosen adapter's last listed address, "a.b.c.d"
    int adapter_index = 0;      // SelectedAdapterIndex at the last search
    int interface_index = 0;    // that adapter's interface; 0 for none
    std::string device_ip;
    std::string gateway;
    std::string mask;
    std::string mac;  // also USER_ARGUMENT1 of every request
    std::string device_type;
    std::string firmware_version;
    std::string station_name;  // encoded, as received
    std::uint8_t motor_sub_model = 0;
    std::array<std::uint8_t, 4> device_ipv4{};  // network byte order
    std::string USER_ARGUMENT2;                 // new IP address (at most 63 characters)
    std::string USER_ARGUMENT3;                 // new gateway
    std::string USER_ARGUMENT4;                 // new subnet mask
    std::string USER_ARGUMENT5;                 // DiscoveryCommand
    Language language_index = Language::Chinese;

    static constexpr std::size_t kMaxArgumentLength = 63;

    // The five request arguments (USER_ARGUMENT1 is the MAC).
    ssdp::DiscoveryArguments Arguments() const;
    // Fields 3 to 9 and 11 from a device slot.
    void TakeDevice(const ssdp::DeviceSlot& slot);
};

// The process-wide ConnectionInfo behind a lock.
class ConnectionInfoStore {
public:
    ConnectionInfo Get() const;
    void Update(const std::function<void(ConnectionInfo&)>& change);
    void Reset();

private:
    mutable std::mutex mutex_;
    ConnectionInfo info_;
};

ConnectionInfoStore& ProcessConnectionInfo();

// The adapter-list index taken by the last search or opening.
std::atomic<int>& SelectedAdapterIndex();
// The address (port 0) of that adapter's last listed IPv4 address, network
// byte order; the discovery listener binds to it.
std::atomic<platform::Ipv4>& LocalSocketAddress();
