#pragma once

// The local address on which a console example listens: the first argument
// when given, else the last address of the interface list.

#include "discovery/ssdp_socket.h"

namespace ssdp_examples {

// False (and a message on standard error) when the argument is no address.
bool ChooseLocalAddress(int argc, char** argv, ssdp::Ipv4& address);

}  // namespace ssdp_examples
