#include "tests/fakes/netns/netns_fixture.h"

#include <cstdlib>
#include <cstring>

namespace netns_fixture {

bool NamespaceRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

std::unique_ptr<platform::NetNamespace> CreateNamespace(std::string* error) {
    return platform::NetNamespace::Create(error);
}

std::unique_ptr<VethPair> VethPair::Create(std::string* error) {
    std::unique_ptr<VethPair> p(new VethPair());
    p->host_ = platform::NetNamespace::Create(error);
    if (!p->host_) return nullptr;
    p->devices_ = platform::NetNamespace::Create(error);
    if (!p->devices_) return nullptr;
    if (!p->host_->AddVethPair(kHostLink, *p->devices_, kDeviceLink, error)) return nullptr;
    if (!p->host_->AddAddress(kHostLink, kHostCidr, error)) return nullptr;
    if (!p->devices_->AddAddress(kDeviceLink, kDeviceCidr, error)) return nullptr;
    if (!p->host_->SetLinkUp(kHostLink, error)) return nullptr;
    if (!p->devices_->SetLinkUp(kDeviceLink, error)) return nullptr;
    if (!p->host_->WaitLinkRunning(kHostLink, 3000, error)) return nullptr;
    if (!p->devices_->WaitLinkRunning(kDeviceLink, 3000, error)) return nullptr;
    return p;
}

platform::Ipv4 VethPair::HostAddress() const { return *platform::ParseIpv4("192.0.2.1"); }
platform::Ipv4 VethPair::DeviceAddress() const { return *platform::ParseIpv4("192.0.2.2"); }

bool VethPair::AddHostAddress(const std::string& cidr, std::string* error) const {
    return host_->AddAddress(kHostLink, cidr, error);
}

bool VethPair::AddDeviceAddress(const std::string& cidr, std::string* error) const {
    return devices_->AddAddress(kDeviceLink, cidr, error);
}

}  // namespace netns_fixture
