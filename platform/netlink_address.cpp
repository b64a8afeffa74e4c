#include "platform/netlink_address.h"

#include <netlink/addr.h>
#include <netlink/route/addr.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/ipv4_interfaces.h"
#include "platform/netlink_route.h"

namespace platform {

int AddIpv4Address(int interface_index, Ipv4 address, int prefix_length) {
    if (interface_index <= 0 || prefix_length < 0 || prefix_length > 32) return EINVAL;
    rtnl_addr* addr = rtnl_addr_alloc();
    if (addr == nullptr) return ENOMEM;
    nl_addr* local = nl_addr_build(AF_INET, &address, 4);
    Ipv4 broadcast_bits = address | ~PrefixMask(prefix_length);
    nl_addr* broadcast = nl_addr_build(AF_INET, &broadcast_bits, 4);
    int error = ENOMEM;
    if (local != nullptr && broadcast != nullptr) {
        nl_addr_set_prefixlen(local, prefix_length);
        rtnl_addr_set_ifindex(addr, interface_index);
        rtnl_addr_set_local(addr, local);
        rtnl_addr_set_prefixlen(addr, prefix_length);
        if (prefix_length < 31) rtnl_addr_set_broadcast(addr, broadcast);
        nl_msg* message = nullptr;
        const int built = rtnl_addr_build_add_request(addr, NLM_F_CREATE | NLM_F_EXCL, &message);
        error = SendRouteRequest(built, message);
    }
    if (broadcast != nullptr) nl_addr_put(broadcast);
    if (local != nullptr) nl_addr_put(local);
    rtnl_addr_put(addr);
    return error;
}

int DeleteIpv4Address(int interface_index, Ipv4 address, int prefix_length) {
    if (interface_index <= 0 || prefix_length < 0 || prefix_length > 32) return EINVAL;
    rtnl_addr* addr = rtnl_addr_alloc();
    if (addr == nullptr) return ENOMEM;
    nl_addr* local = nl_addr_build(AF_INET, &address, 4);
    int error = ENOMEM;
    if (local != nullptr) {
        nl_addr_set_prefixlen(local, prefix_length);
        rtnl_addr_set_ifindex(addr, interface_index);
        rtnl_addr_set_local(addr, local);
        rtnl_addr_set_prefixlen(addr, prefix_length);
        nl_msg* message = nullptr;
        const int built = rtnl_addr_build_delete_request(addr, 0, &message);
        error = SendRouteRequest(built, message);
        nl_addr_put(local);
    }
    rtnl_addr_put(addr);
    return error;
}

}  // namespace platform
