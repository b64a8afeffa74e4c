#pragma once

// The bench's devices: each answers the search, has a motor driver's
// parameter table and in.tftpd behind its address.

#include <sched.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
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
// device's index in `discovery`) and in.tftpd serving `root`. False with a
// message said on standard error when it could not be made.
bool AddBenchDevice(const netns_fixture::VethPair& net, fake_discovery::FakeDiscoveryResponder& discovery,
                    const fake_discovery::FakeDevice& device, const std::filesystem::path& root, BenchDevices& devices,
                    const std::function<void(int index, fakes::FakeModbusDevice&)>& prepare = {});

// A device's link of its own on the devices' end of a veth pair: a macvlan
// with the device's MAC and address, as on a wire, where the host's ARP
// resolves that MAC. It knows the host's MAC for `host_ip` as a permanent
// neighbour entry: the kernel's neighbour table, which all namespaces
// share, then holds the host's entries for the devices alone, as on a PC
// whose devices are machines of their own (a permanent entry takes no room
// below gc_thresh3).
struct DeviceLink {
    std::string name;
    std::string mac;
    std::string ip;  // with /24
    std::string host_ip;
    std::string host_mac;
};

// Makes all `links` with one run of `ip -batch` (the commands written to
// `batch`), so that a large fleet takes seconds, and gives each link's
// interface index in `indexes`. Run it before any fake starts a thread.
// False with a message said on standard error.
bool MakeDeviceLinks(const netns_fixture::VethPair& net, const std::vector<DeviceLink>& links,
                     const std::filesystem::path& batch, std::vector<int>& indexes);

// Starts in.tftpd serving `root` behind `ip` on the devices' end of `net`.
// Starting a process copies this one's memory map: start the servers before
// the Modbus fakes, whose threads make it grow.
bool StartBenchServer(const netns_fixture::VethPair& net, const std::string& ip, const std::filesystem::path& root,
                      BenchDevices& devices);

// Starts the device's Modbus server on `ip`, port 50002; `prepare` sees it
// first, with the device's index in the responder.
bool StartBenchModbus(const netns_fixture::VethPair& net, const std::string& ip, int index, BenchDevices& devices,
                      const std::function<void(int index, fakes::FakeModbusDevice&)>& prepare = {});

// What arrives on `link` in `ns` is received (the kernel's part of it, the
// devices' links behind it included) on `cores` (the link's rps_cpus), not
// on the core that sent it: on a veth pair the receiving side's work would
// otherwise run on the sender's core. False with a message said on
// standard error.
bool ReceiveOnCores(const platform::NetNamespace& ns, const std::string& link, const cpu_set_t& cores);

// The MAC of the host's end of the veth pair ("aa:bb:cc:dd:ee:ff"); empty
// when it cannot be read.
std::string HostLinkMac(const netns_fixture::VethPair& net);

}  // namespace bench_cli
