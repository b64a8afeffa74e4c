#include "platform/ipv4_interfaces.h"

#include <arpa/inet.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netlink/addr.h>
#include <netlink/cache.h>
#include <netlink/errno.h>
#include <netlink/route/addr.h>
#include <netlink/route/link.h>
#include <net/if_arp.h>
#include <linux/rtnetlink.h>
#include <netlink/socket.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/netlink_route.h"

namespace platform {

Ipv4 PrefixMask(int prefix_length) {
    if (prefix_length <= 0) return 0;
    if (prefix_length >= 32) return 0xFFFFFFFFu;
    return htonl(~((1u << (32 - prefix_length)) - 1));
}

std::string LinkDriverName(const std::string& interface_name) {
    if (interface_name.empty() || interface_name.size() >= IFNAMSIZ) return {};
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    ethtool_drvinfo info{};
    info.cmd = ETHTOOL_GDRVINFO;
    ifreq request{};
    std::memcpy(request.ifr_name, interface_name.c_str(), interface_name.size());
    request.ifr_data = reinterpret_cast<char*>(&info);
    const int rc = ::ioctl(fd, SIOCETHTOOL, &request);
    ::close(fd);
    if (rc != 0) return {};
    info.driver[sizeof info.driver - 1] = 0;
    return info.driver;
}

bool IsOfferedAdapter(const Ipv4Link& link) {
    if (link.loopback) return false;
    return link.kind.empty() || link.kind == "veth" || link.kind == "vlan";
}

std::string NetlinkErrorText(int code) { return nl_geterror(code); }

int ListIpv4Links(std::vector<Ipv4Link>& links) {
    links.clear();
    int err = 0;
    NetlinkSocket sock = ConnectRoute(&err);
    if (!sock) return err;

    nl_cache* raw = nullptr;
    err = rtnl_link_alloc_cache(sock.get(), AF_UNSPEC, &raw);
    if (err < 0) return err;
    NetlinkCache link_cache(raw);
    raw = nullptr;
    err = rtnl_addr_alloc_cache(sock.get(), &raw);
    if (err < 0) return err;
    NetlinkCache addr_cache(raw);

    std::vector<Ipv4Link> result;
    for (nl_object* o = nl_cache_get_first(link_cache.get()); o != nullptr; o = nl_cache_get_next(o)) {
        auto* link = reinterpret_cast<rtnl_link*>(o);
        Ipv4Link l;
        l.index = rtnl_link_get_ifindex(link);
        const char* name = rtnl_link_get_name(link);
        l.name = name ? name : "";
        const char* alias = rtnl_link_get_ifalias(link);
        l.alias = alias ? alias : "";
        unsigned flags = rtnl_link_get_flags(link);
        l.up = (flags & IFF_UP) != 0;
        l.loopback = (flags & IFF_LOOPBACK) != 0;
        l.broadcast = (flags & IFF_BROADCAST) != 0;
        l.point_to_point = (flags & IFF_POINTOPOINT) != 0;
        l.ethernet = rtnl_link_get_arptype(link) == ARPHRD_ETHER;
        l.carrier = rtnl_link_get_carrier(link) != 0;
        l.master = rtnl_link_get_master(link);
        const char* kind = rtnl_link_get_type(link);
        l.kind = kind ? kind : "";
        l.lower = rtnl_link_get_link(link);
        std::int32_t lower_namespace = 0;
        l.lower_elsewhere = rtnl_link_get_link_netnsid(link, &lower_namespace) == 0;
        result.push_back(std::move(l));
    }
    for (nl_object* o = nl_cache_get_first(addr_cache.get()); o != nullptr; o = nl_cache_get_next(o)) {
        auto* addr = reinterpret_cast<rtnl_addr*>(o);
        if (rtnl_addr_get_family(addr) != AF_INET) continue;
        nl_addr* local = rtnl_addr_get_local(addr);
        if (local == nullptr || nl_addr_get_len(local) != 4) continue;
        Ipv4InterfaceAddress a;
        std::memcpy(&a.address, nl_addr_get_binary_addr(local), 4);
        a.prefix_length = rtnl_addr_get_prefixlen(addr);
        a.mask = PrefixMask(a.prefix_length);
        nl_addr* broadcast = rtnl_addr_get_broadcast(addr);
        if (broadcast != nullptr && nl_addr_get_len(broadcast) == 4)
            std::memcpy(&a.broadcast, nl_addr_get_binary_addr(broadcast), 4);
        int index = rtnl_addr_get_ifindex(addr);
        for (Ipv4Link& l : result) {
            if (l.index == index) {
                l.addresses.push_back(a);
                break;
            }
        }
    }
    links = std::move(result);
    return 0;
}

int InterfaceIndexOfAddress(Ipv4 address) {
    std::vector<Ipv4Link> links;
    if (ListIpv4Links(links) != 0) return 0;
    for (const Ipv4Link& l : links) {
        for (const Ipv4InterfaceAddress& a : l.addresses) {
            if (a.address == address) return l.index;
        }
    }
    return 0;
}

}  // namespace platform
