#pragma once

// The bench's devices: each answers the search, has a motor driver's
// parameter table and in.tftpd behind its address.

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/netns/netns_fixture.h"
#include "tests/fakes/tftp/tftpd_process.h"

namespace bench_cli {

struct BenchDevices {
    std::vector<std::unique_ptr<fakes::FakeModbusDevice>> modbus;
    std::vector<std::unique_ptr<fakes::TftpdProcess>> servers;
    std::vector<std::filesystem::path> roots;  // each in.tftpd's folder
};

// Adds `device` to `discovery` and its address to the devices' end of
// `net`, starts its Modbus server (`prepare` sees it first, with the
// device's index in `discovery`) and in.tftpd serving `root`. With
// `own_link` (a name for it), the device's address lies on a link of its
// own with the device's MAC (a macvlan), as on a wire: the host's ARP
// resolves that MAC. With `host` too, the link knows the host's MAC for
// its address as a permanent neighbour entry: the kernel's neighbour table,
// which all namespaces share, then holds the host's entries for the devices
// alone, as on a PC whose devices are machines of their own (a permanent
// entry takes no room below gc_thresh3). False with a message said on
// standard error when it could not be made.
struct HostOnLink {
    std::string ip;
    std::string mac;
};
bool AddBenchDevice(const netns_fixture::VethPair& net, fake_discovery::FakeDiscoveryResponder& discovery,
                    const fake_discovery::FakeDevice& device, const std::filesystem::path& root, BenchDevices& devices,
                    const std::function<void(int index, fakes::FakeModbusDevice&)>& prepare = {},
                    const std::string& own_link = {}, const HostOnLink& host = {});

// The MAC of the host's end of the veth pair ("aa:bb:cc:dd:ee:ff"); empty
// when it cannot be read.
std::string HostLinkMac(const netns_fixture::VethPair& net);

}  // namespace bench_cli
