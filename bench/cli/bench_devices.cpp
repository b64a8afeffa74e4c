#include "bench/cli/bench_devices.h"

#include <net/if.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fakes/modbus/param_table_map.h"

namespace bench_cli {

bool AddBenchDevice(const netns_fixture::VethPair& net, fake_discovery::FakeDiscoveryResponder& discovery,
                    const fake_discovery::FakeDevice& d, const std::filesystem::path& root, BenchDevices& devices,
                    const std::function<void(int index, fakes::FakeModbusDevice&)>& prepare,
                    const std::string& own_link) {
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
        for (const auto& step : steps) {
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

}  // namespace bench_cli
