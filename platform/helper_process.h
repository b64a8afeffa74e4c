#pragma once

// The set-up of a small program that runs with rights its caller does not
// have (the network helper): nothing the caller hands over in the process
// is used, and only the one right a step needs stays in effect.

#include <cstdint>
#include <string>

#include "platform/udp_socket.h"

namespace platform {

// Empties the environment, opens /dev/null on any of the standard streams
// that is closed, closes every other inherited descriptor and sets the file
// mode mask to 077. Call first in main, before anything else is read. False
// when one of these steps fails (the program must then end).
bool PrepareHelperProcess();

enum class NetRight { kAdmin, kRaw };

// Keeps at most the one capability (CAP_NET_ADMIN or CAP_NET_RAW) in the
// calling thread's effective and permitted sets, empties the inheritable set
// and forbids gaining rights again. Call before any thread starts. False when
// the kernel refuses.
bool KeepOnlyNetRight(NetRight right);

// One line in the system log (authpriv, notice): which user added which
// address to which adapter.
void LogAddedAddress(std::uint32_t uid, const std::string& adapter, int interface_index, Ipv4 address);

}  // namespace platform
