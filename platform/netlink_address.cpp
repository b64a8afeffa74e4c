#include "platform/netlink_address.h"

#include <netlink/addr.h>
#include <netlink/route/addr.h>
#include <fcntl.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ipv4_interfaces.h"
#include "platform/netlink_route.h"

namespace platform {

namespace {

// RTM_NEWADDR for address/prefix_length with its broadcast address, with
// the netlink flags given and the lifetime.
int SendNewAddress(int interface_index, Ipv4 address, int prefix_length, int flags, std::uint32_t lifetime_seconds) {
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
        if (lifetime_seconds != kAddressForever) {
            rtnl_addr_set_valid_lifetime(addr, lifetime_seconds);
            rtnl_addr_set_preferred_lifetime(addr, lifetime_seconds);
        } else if ((flags & NLM_F_REPLACE) != 0) {
            rtnl_addr_set_valid_lifetime(addr, kAddressForever);
            rtnl_addr_set_preferred_lifetime(addr, kAddressForever);
        }
        nl_msg* message = nullptr;
        const int built = rtnl_addr_build_add_request(addr, flags, &message);
        error = SendRouteRequest(built, message);
    }
    if (broadcast != nullptr) nl_addr_put(broadcast);
    if (local != nullptr) nl_addr_put(local);
    rtnl_addr_put(addr);
    return error;
}

}  // namespace

int AddIpv4Address(int interface_index, Ipv4 address, int prefix_length, std::uint32_t lifetime_seconds) {
    return SendNewAddress(interface_index, address, prefix_length, NLM_F_CREATE | NLM_F_EXCL, lifetime_seconds);
}

int KeepIpv4Address(int interface_index, Ipv4 address, int prefix_length) {
    return SendNewAddress(interface_index, address, prefix_length, NLM_F_REPLACE, kAddressForever);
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

int DeleteIpv4AddressAlone(int interface_index, const std::string& name, Ipv4 address, int prefix_length,
                           bool* restored) {
    if (restored != nullptr) *restored = true;
    if (name.empty() || name.size() >= IFNAMSIZ || name.find('/') != std::string::npos || name == "." || name == "..")
        return EINVAL;
    if (if_nametoindex(name.c_str()) != static_cast<unsigned>(interface_index)) return ENODEV;
    // The interface's own setting: the kernel keeps secondaries where it or
    // the one for all interfaces is on.
    const std::string path = "/proc/sys/net/ipv4/conf/" + name + "/promote_secondaries";
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    char was = '0';
    int error = pread(fd, &was, 1, 0) == 1 ? 0 : EIO;
    const bool turned_on = error == 0 && was == '0';
    if (turned_on && pwrite(fd, "1\n", 2, 0) != 2) error = errno != 0 ? errno : EIO;
    if (error == 0) error = DeleteIpv4Address(interface_index, address, prefix_length);
    if (turned_on && pwrite(fd, "0\n", 2, 0) != 2 && restored != nullptr) *restored = false;
    (void)close(fd);
    return error;
}

}  // namespace platform
