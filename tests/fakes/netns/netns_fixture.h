#pragma once

// A private two-namespace network for tests (and for trying the program by
// hand): a "host" namespace where the code under test runs and a "devices"
// namespace where fake devices live, joined by one veth pair.
//
//   host  namespace: lo 127.0.0.1, veth "rig0" 192.0.2.1/24
//   devices        : lo 127.0.0.1, veth "dev0" 192.0.2.2/24 (plus any
//                    addresses added with AddDeviceAddress)
//
// 192.0.2.0/24 is reserved for documentation, so no real host is ever
// addressed. Both namespaces are anonymous and vanish with the object, veth
// included; nothing is left behind when a test crashes.
//
// Tests use RIGSET_NETNS_OR_SKIP (netns_gtest.h): it skips when the machine
// refuses namespaces, but fails under CI=true.

#include <memory>
#include <string>

#include "platform/net_namespace.h"
#include "platform/udp_socket.h"

namespace netns_fixture {

inline constexpr const char* kHostLink = "rig0";
inline constexpr const char* kDeviceLink = "dev0";
inline constexpr const char* kHostCidr = "192.0.2.1/24";
inline constexpr const char* kDeviceCidr = "192.0.2.2/24";

// True when the environment says CI=true: a test that needs a namespace must
// then fail, not skip, when it cannot make one.
bool NamespaceRequired();

class VethPair {
public:
    // nullptr and a reason when the namespaces or the link cannot be made.
    static std::unique_ptr<VethPair> Create(std::string* error);

    const platform::NetNamespace& Host() const { return *host_; }
    const platform::NetNamespace& Devices() const { return *devices_; }
    platform::Ipv4 HostAddress() const;
    platform::Ipv4 DeviceAddress() const;

    // Adds one more address to the host or device end ("192.0.2.7/24").
    bool AddHostAddress(const std::string& cidr, std::string* error) const;
    bool AddDeviceAddress(const std::string& cidr, std::string* error) const;

private:
    VethPair() = default;
    std::unique_ptr<platform::NetNamespace> host_;
    std::unique_ptr<platform::NetNamespace> devices_;
};

// One namespace of its own with loopback up and nothing else.
std::unique_ptr<platform::NetNamespace> CreateNamespace(std::string* error);

}  // namespace netns_fixture
