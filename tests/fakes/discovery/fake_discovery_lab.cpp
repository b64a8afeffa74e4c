// Runs fake discovery devices in a private network and a program of your
// choice beside them, so that the program can be tried by hand without any
// multicast reaching the machine's real network.
//
//   fake_discovery_lab [--devices N] -- PROGRAM [ARGS...]
//
// PROGRAM runs in the "host" namespace (veth rig0, 192.0.2.1/24); N fake
// devices (default 3) answer from the "devices" namespace (dev0,
// 192.0.2.2/24). Everything is removed when PROGRAM ends. Needs root.
// Example: fake_discovery_lab -- ./discovery/examples/ssdp_finder_example
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/fakes/discovery/fake_discovery_device.h"
#include "tests/fakes/netns/netns_fixture.h"

int main(int argc, char** argv) {
    int devices = 3;
    std::vector<std::string> program;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--devices" && i + 1 < argc) {
            devices = std::atoi(argv[++i]);
        } else if (a == "--") {
            for (++i; i < argc; ++i) program.emplace_back(argv[i]);
        } else {
            std::cerr << "usage: fake_discovery_lab [--devices N] -- PROGRAM [ARGS...]" << std::endl;
            return 2;
        }
    }
    if (program.empty()) {
        std::cerr << "usage: fake_discovery_lab [--devices N] -- PROGRAM [ARGS...]" << std::endl;
        return 2;
    }
    std::string error;
    auto net = netns_fixture::VethPair::Create(&error);
    if (!net) {
        std::cerr << "cannot make the namespaces: " << error << std::endl;
        return 1;
    }
    fake_discovery::FakeDiscoveryResponder responder(net->Devices(), net->DeviceAddress());
    responder.AddDevices(devices);
    if (!responder.Start(&error)) {
        std::cerr << error << std::endl;
        return 1;
    }
    std::cerr << devices << " fake devices answer on 192.0.2.2; running " << program[0]
              << " in the host namespace (192.0.2.1)" << std::endl;
    int code = net->Host().RunProgram(program);
    responder.Stop();
    return code;
}
