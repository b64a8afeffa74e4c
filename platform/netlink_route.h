#pragma once

// Shared pieces of the rtnetlink stand-ins (libnl-route-3): owning handles
// for sockets and caches, and one request with the kernel's own answer.
// libnl's helpers turn the kernel's error numbers into libnl codes, which
// lose detail, so the acknowledgement is read here.

#include <netlink/cache.h>
#include <netlink/msg.h>
#include <netlink/socket.h>

#include <memory>

namespace platform {

struct NetlinkSocketDeleter {
    void operator()(nl_sock* s) const { nl_socket_free(s); }
};
struct NetlinkCacheDeleter {
    void operator()(nl_cache* c) const { nl_cache_free(c); }
};
using NetlinkSocket = std::unique_ptr<nl_sock, NetlinkSocketDeleter>;
using NetlinkCache = std::unique_ptr<nl_cache, NetlinkCacheDeleter>;

// A NETLINK_ROUTE socket of the calling thread's network namespace; null
// with a negative libnl code in *error when it cannot be had.
NetlinkSocket ConnectRoute(int* error);

// Sends the request that a libnl build function made (its return code and
// message), with an acknowledgement asked for, and frees the message.
// Returns 0 when the kernel acknowledged it, else the kernel's (positive)
// error number.
int SendRouteRequest(int build_result, nl_msg* message);

}  // namespace platform
