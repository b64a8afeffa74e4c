#include "bench/cli/bench_devices.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/arp_packet.h"
#include "tests/fakes/modbus/param_table_map.h"

namespace bench_cli {

bool AddBenchDevice(const netns_fixture::VethPair& net, fake_discovery::FakeDiscoveryResponder& discovery,
                    const fake_discovery::FakeDevice& d, const std::filesystem::path& root, BenchDevices& devices,
                    const std::function<void(int index, fakes::FakeModbusDevice&)>& prepare,
                    const std::string& own_link, const HostOnLink& host) {
    const int index = discovery.AddDevice(d);
    std::string error;
    if (!own_link.empty()) {
        const std::vector<std::vector<std::string>> steps = {
            {"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_ignore=1"},
            {"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_announce=2"},
            {"ip", "link", "add", own_link, "link", netns_fixture::kDeviceLink, "address", d.mac, "type", "macvlan",
             "mode", "bridge"},
            {"ip", "address", "add", d.ip + "/24", "dev", own_link},
            {"ip", "link", "set", own_link, "up"},
        };
        std::vector<std::vector<std::string>> all = steps;
        if (!host.ip.empty()) {
            all.push_back({"ip", "neigh", "replace", host.ip, "lladdr", host.mac, "dev", own_link, "nud", "permanent"});
        }
        for (const auto& step : all) {
            if (net.Devices().RunProgram(step) != 0) {
                std::fprintf(stderr, "link %s: %s failed\n", own_link.c_str(), step[0].c_str());
                return false;
            }
        }
        int link_index = 0;
        (void)net.Devices().Run([&] { link_index = static_cast<int>(if_nametoindex(own_link.c_str())); });
        discovery.SetDeviceLink(index, link_index);
    } else if (!net.AddDeviceAddress(d.ip + "/24", &error)) {
        std::fprintf(stderr, "address: %s\n", error.c_str());
        return false;
    }
    {
        platform::NetNamespace::Scope in_devices(net.Devices());
        auto device = std::make_unique<fakes::FakeModbusDevice>(fakes::ParamTableRegisterMap(4));
        device->SetLogging(false);
        if (prepare) prepare(index, *device);
        if (!device->Start(d.ip, 50002)) {
            std::fprintf(stderr, "modbus: %s\n", device->ErrorText().c_str());
            return false;
        }
        devices.modbus.push_back(std::move(device));
    }
    devices.roots.push_back(root);
    std::filesystem::create_directories(root);
    auto server = fakes::TftpdProcess::Start(net.Devices(), d.ip, root, &error);
    if (!server) {
        std::fprintf(stderr, "in.tftpd: %s\n", error.c_str());
        return false;
    }
    devices.servers.push_back(std::move(server));
    return true;
}

std::string HostLinkMac(const netns_fixture::VethPair& net) {
    std::string mac;
    (void)net.Host().Run([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        ifreq request{};
        std::snprintf(request.ifr_name, sizeof request.ifr_name, "%s", netns_fixture::kHostLink);
        if (::ioctl(fd, SIOCGIFHWADDR, &request) == 0) {
            platform::MacAddress bytes{};
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(request.ifr_hwaddr.sa_data[i]);
            mac = platform::FormatMac(bytes);
        }
        ::close(fd);
    });
    return mac;
}

}  // namespace bench_cli
