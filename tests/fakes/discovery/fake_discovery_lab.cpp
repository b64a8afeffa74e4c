// Runs fake discovery devices in a private network and a program of your
// choice beside them, so that the program can be tried by hand without any
// multicast reaching the machine's real network.
//
//   fake_discovery_lab [--devices N] [--window MODEL@IP ...] [--control DIR] -- PROGRAM [ARGS...]
//
// PROGRAM runs in the "host" namespace (veth rig0, 192.0.2.1/24); N fake
// devices (default 3) answer from the "devices" namespace (dev0,
// 192.0.2.2/24). Each --window MODEL@IP (MODEL io16, mixed, encoder or
// motor; IP in 192.0.2.0/24 but not .1) adds a device there that is found by
// a search and answers Modbus TCP on port 50002, so that its debug window
// opens; every one but a device at 192.0.2.2 gets a link with a MAC address
// of its own; encoders and motor drivers send waveform telegrams. With
// --control DIR the lab lists the window devices' writes in DIR/writes,
// applies the values a test puts into DIR/inputs (see lab_control.h), and
// each window device takes firmware uploads by TFTP into DIR/tftp
// (tftpd-hpa).
// Everything is removed when PROGRAM ends. Needs root.
// Example: fake_discovery_lab --devices 0 --window motor@192.0.2.2 -- build/release/app/rigset
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/discovery/lab_control.h"
#include "tests/fakes/modbus/fake_modbus_device.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/fakes/netns/netns_fixture.h"
#include "tests/fakes/tftp/tftpd_process.h"

namespace {

constexpr int kModbusPort = 50002;
// A device on a real network answers a request in a few milliseconds; a fake
// on the same machine would answer at once, and the debug windows, which
// poll back to back, would then spend the machine on polls alone.
constexpr auto kReplyDelay = std::chrono::milliseconds(5);

int Usage() {
    std::cerr << "usage: fake_discovery_lab [--devices N] [--window MODEL@IP ...] [--control DIR] -- PROGRAM "
                 "[ARGS...]\n"
                 "       MODEL: io16, mixed, encoder or motor"
              << std::endl;
    return 2;
}

struct WindowDevice {
    fakes::FakeModel model;
    std::string ip;
};

const char* DeviceType(fakes::FakeModel model) {
    switch (model) {
        case fakes::FakeModel::Io16:
            return "TALOS_GRA_ONE";
        case fakes::FakeModel::MixedIo:
            return "TALOS_MIV_ONE";
        case fakes::FakeModel::Encoder:
            return "PELIK_RUNAR";
        case fakes::FakeModel::MotorDriver:
            return "VOR_K";
    }
    return "";
}

// The MAC address of a link in the devices' namespace, as the host's
// neighbour table lists it for the link's addresses (empty when it cannot be
// read).
std::string LinkMac(const platform::NetNamespace& devices, const std::string& link) {
    platform::NetNamespace::Scope in_devices(devices);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (!in_devices.Entered() || fd < 0) return {};
    ifreq request{};
    (void)std::snprintf(request.ifr_name, sizeof request.ifr_name, "%s", link.c_str());
    const bool read = ::ioctl(fd, SIOCGIFHWADDR, &request) == 0;
    (void)::close(fd);
    if (!read) return {};
    const auto* b = reinterpret_cast<const unsigned char*>(request.ifr_hwaddr.sa_data);
    char text[18];
    (void)std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

// The parameter table type of the model's window (VOR_K for the motor).
int TableType(fakes::FakeModel model) {
    switch (model) {
        case fakes::FakeModel::Io16:
            return 1;
        case fakes::FakeModel::MixedIo:
            return 2;
        case fakes::FakeModel::Encoder:
            return 3;
        case fakes::FakeModel::MotorDriver:
            return 4;
    }
    return 0;
}

// The model's process values with a parameter table that its window reads
// without complaint.
fakes::ModbusRegisterMap WindowDeviceMap(fakes::FakeModel model) {
    return fakes::WithParamTable(fakes::ModelRegisterMap(model), TableType(model));
}

// A link of its own for a device at `ip` (not the devices' link's address):
// a macvlan on the devices' link with a MAC of its own, so that the program
// lists each device apart. Returns the link's name, or empty on failure.
std::string OwnLink(const platform::NetNamespace& devices, std::size_t n, const std::string& ip) {
    std::string link = "w" + std::to_string(n);
    const std::vector<std::vector<std::string>> steps = {
        // Each address answers ARP on its own link only.
        {"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_ignore=1"},
        {"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_announce=2"},
        {"ip", "link", "add", link, "link", netns_fixture::kDeviceLink, "type", "macvlan", "mode", "bridge"},
        {"ip", "address", "add", ip + "/24", "dev", link},
        {"ip", "link", "set", link, "up"},
    };
    for (const auto& step : steps) {
        if (devices.RunProgram(step) != 0) return {};
    }
    return link;
}

}  // namespace

int main(int argc, char** argv) {
    int devices = 3;
    std::vector<WindowDevice> windows;
    std::vector<std::string> program;
    std::string control_folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--devices" && i + 1 < argc) {
            devices = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (a == "--window" && i + 1 < argc) {
            const std::string wanted = argv[++i];
            const auto at = wanted.find('@');
            const auto model = at == std::string::npos ? std::nullopt : fakes::ModelByName(wanted.substr(0, at));
            if (!model) return Usage();
            windows.push_back({*model, wanted.substr(at + 1)});
        } else if (a == "--control" && i + 1 < argc) {
            control_folder = argv[++i];
        } else if (a == "--") {
            for (++i; i < argc; ++i) program.emplace_back(argv[i]);
        } else {
            return Usage();
        }
    }
    if (program.empty()) return Usage();
    std::string error;
    auto net = netns_fixture::VethPair::Create(&error);
    if (!net) {
        std::cerr << "cannot make the namespaces: " << error << std::endl;
        return 1;
    }
    fake_discovery::FakeDiscoveryResponder responder(net->Devices(), net->DeviceAddress());
    responder.AddDevices(devices);
    // The devices end before the control whose observers they call.
    std::unique_ptr<fake_discovery::LabControl> control;
    if (!control_folder.empty()) control = std::make_unique<fake_discovery::LabControl>(control_folder);
    std::vector<std::unique_ptr<fakes::FakeModbusDevice>> modbus;
    std::vector<std::unique_ptr<fakes::TftpdProcess>> tftpd;
    const std::filesystem::path tftp_root = std::filesystem::path(control_folder) / "tftp";
    if (control) {
        std::error_code made;
        std::filesystem::create_directories(tftp_root, made);
        if (made) {
            std::cerr << "cannot make " << tftp_root << ": " << made.message() << std::endl;
            return 1;
        }
    }
    for (std::size_t n = 0; n < windows.size(); ++n) {
        const WindowDevice& w = windows[n];
        const std::string link = w.ip == "192.0.2.2" ? netns_fixture::kDeviceLink : OwnLink(net->Devices(), n, w.ip);
        if (link.empty()) {
            std::cerr << "cannot give " << w.ip << " a link of its own" << std::endl;
            return 1;
        }
        auto device = std::make_unique<fakes::FakeModbusDevice>(WindowDeviceMap(w.model));
        if (fakes::ModelHasTelegrams(w.model)) device->EnableTelegrams();
        device->SetReplyDelay(kReplyDelay);
        if (control) control->Watch(w.ip, *device);
        platform::NetNamespace::Scope in_devices(net->Devices());
        if (!in_devices.Entered() || !device->Start(w.ip, kModbusPort)) {
            std::cerr << "cannot start the Modbus device on " << w.ip << ": " << device->ErrorText() << std::endl;
            return 1;
        }
        modbus.push_back(std::move(device));
        if (control) {
            auto server = fakes::TftpdProcess::Start(net->Devices(), w.ip, tftp_root, &error);
            if (!server) {
                std::cerr << "cannot start tftpd on " << w.ip << ": " << error << std::endl;
                return 1;
            }
            tftpd.push_back(std::move(server));
        }
        fake_discovery::FakeDevice found;
        // The program checks the device's MAC against its neighbour table.
        found.mac = LinkMac(net->Devices(), link);
        found.ip = w.ip;
        found.device_type = DeviceType(w.model);
        found.usn = "uuid:fake-window-" + std::to_string(n);
        responder.AddDevice(found);
    }
    if (control && !control->Start()) return 1;
    if (!responder.Start(&error)) {
        std::cerr << error << std::endl;
        return 1;
    }
    std::cerr << devices + static_cast<int>(windows.size()) << " fake devices answer on 192.0.2.0/24; running "
              << program[0] << " in the host namespace (192.0.2.1)" << std::endl;
    const int code = net->Host().RunProgram(program);
    responder.Stop();
    if (control) control->Stop();
    return code;
}
