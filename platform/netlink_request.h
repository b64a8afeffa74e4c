#pragma once

// Sending one rtnetlink request and reading the kernel's own answer to it:
// libnl's helpers turn the kernel's error numbers into libnl codes, which
// lose detail, so the acknowledgement is read here.

#include <netlink/msg.h>

namespace platform {

// Sends `message` (which it does not free) on a fresh NETLINK_ROUTE socket
// with an acknowledgement requested. Returns 0 when the kernel acknowledged
// it, else the kernel's (positive) error number.
int SendRouteRequest(nl_msg* message);

}  // namespace platform
