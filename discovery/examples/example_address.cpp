#include "discovery/examples/example_address.h"

#include <iostream>

namespace ssdp_examples {

bool ChooseLocalAddress(int argc, char** argv, ssdp::Ipv4& address) {
    if (argc > 1) {
        std::optional<ssdp::Ipv4> a = platform::ParseIpv4(argv[1]);
        if (!a) {
            std::cerr << "not an IPv4 address: " << argv[1] << std::endl;
            return false;
        }
        address = *a;
        return true;
    }
    ssdp::InterfaceList list;
    ssdp::UpdateNetworkInterfaces(list);
    address = list.back().Address();
    return true;
}

}  // namespace ssdp_examples
