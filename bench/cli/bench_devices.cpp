#include "bench/cli/bench_devices.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/cli/core_split.h"
#include "platform/arp_packet.h"
#include "tests/fakes/modbus/param_table_map.h"

namespace bench_cli {

bool AddBenchDevice(const netns_fixture::VethPair& net, fake_discovery::FakeDiscoveryResponder& discovery,
                    const fake_discovery::FakeDevice& d, const std::filesystem::path& root, BenchDevices& devices,
                    const std::function<void(int index, fakes::FakeModbusDevice&)>& prepare) {
    const int index = discovery.AddDevice(d);
    std::string error;
    if (!net.AddDeviceAddress(d.ip + "/24", &error)) {
        std::fprintf(stderr, "address: %s\n", error.c_str());
        return false;
    }
    return StartBenchModbus(net, d.ip, index, devices, prepare) && StartBenchServer(net, d.ip, root, devices);
}

bool MakeDeviceLinks(const netns_fixture::VethPair& net, const std::vector<DeviceLink>& links,
                     const std::filesystem::path& batch, std::vector<int>& indexes) {
    // A device answers ARP only for the address of the link asked on, and
    // names that address as the sender of its own questions.
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_ignore=1"},
          std::vector<std::string>{"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_announce=2"}}) {
        if (net.Devices().RunProgram(step) != 0) {
            std::fprintf(stderr, "%s failed\n", step.back().c_str());
            return false;
        }
    }
    {
        std::error_code made;
        std::filesystem::create_directories(batch.parent_path(), made);
        std::ofstream out(batch);
        for (const DeviceLink& link : links) {
            out << "link add " << link.name << " link " << netns_fixture::kDeviceLink << " address " << link.mac
                << " type macvlan mode bridge\n"
                << "address add " << link.ip << " dev " << link.name << "\n"
                << "link set " << link.name << " up\n";
            if (!link.host_ip.empty()) {
                out << "neigh replace " << link.host_ip << " lladdr " << link.host_mac << " dev " << link.name
                    << " nud permanent\n";
            }
        }
        if (!out) {
            std::fprintf(stderr, "the links' commands could not be written to %s\n", batch.c_str());
            return false;
        }
    }
    if (net.Devices().RunProgram({"ip", "-batch", batch.string()}) != 0) {
        std::fprintf(stderr, "ip -batch %s failed\n", batch.c_str());
        return false;
    }
    indexes.assign(links.size(), 0);
    (void)net.Devices().Run([&] {
        for (std::size_t i = 0; i < links.size(); ++i)
            indexes[i] = static_cast<int>(if_nametoindex(links[i].name.c_str()));
    });
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (indexes[i] == 0) {
            std::fprintf(stderr, "link %s is missing\n", links[i].name.c_str());
            return false;
        }
    }
    return true;
}

bool StartBenchServer(const netns_fixture::VethPair& net, const std::string& ip, const std::filesystem::path& root,
                      BenchDevices& devices) {
    devices.roots.push_back(root);
    std::filesystem::create_directories(root);
    std::string error;
    auto server = fakes::TftpdProcess::Start(net.Devices(), ip, root, &error);
    if (!server) {
        std::fprintf(stderr, "in.tftpd: %s\n", error.c_str());
        return false;
    }
    devices.servers.push_back(std::move(server));
    return true;
}

bool StartBenchModbus(const netns_fixture::VethPair& net, const std::string& ip, int index, BenchDevices& devices,
                      const std::function<void(int index, fakes::FakeModbusDevice&)>& prepare) {
    platform::NetNamespace::Scope in_devices(net.Devices());
    auto device = std::make_unique<fakes::FakeModbusDevice>(fakes::ParamTableRegisterMap(4));
    device->SetLogging(false);
    if (prepare) prepare(index, *device);
    if (!device->Start(ip, 50002)) {
        std::fprintf(stderr, "modbus: %s\n", device->ErrorText().c_str());
        return false;
    }
    devices.modbus.push_back(std::move(device));
    return true;
}

bool ReceiveOnCores(const platform::NetNamespace& ns, const std::string& link, const cpu_set_t& cores) {
    // The namespace's own links show only in a sysfs mounted from within
    // it, in a mount namespace of this command's own.
    const std::string script = "mount -t sysfs sysfs /sys && for q in /sys/class/net/" + link +
                               "/queues/rx-*; do echo " + CoreMaskText(cores) + " > $q/rps_cpus || exit 1; done";
    if (ns.RunProgram({"unshare", "--mount", "--propagation", "private", "sh", "-c", script}) != 0) {
        std::fprintf(stderr, "the receiving cores of %s could not be set\n", link.c_str());
        return false;
    }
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
