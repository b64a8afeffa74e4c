#include "platform/neighbours.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <netlink/addr.h>
#include <netlink/cache.h>
#include <netlink/errno.h>
#include <netlink/route/neighbour.h>
#include <netlink/socket.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/netlink_route.h"

namespace platform {

int ListIpv4Neighbours(std::vector<Ipv4Neighbour>& rows) {
    rows.clear();
    int err = 0;
    NetlinkSocket sock = ConnectRoute(&err);
    if (!sock) return err;
    nl_cache* raw = nullptr;
    err = rtnl_neigh_alloc_cache(sock.get(), &raw);
    if (err < 0) return err;
    NetlinkCache cache(raw);

    std::vector<Ipv4Neighbour> result;
    for (nl_object* o = nl_cache_get_first(cache.get()); o != nullptr; o = nl_cache_get_next(o)) {
        auto* neigh = reinterpret_cast<rtnl_neigh*>(o);
        if (rtnl_neigh_get_family(neigh) != AF_INET) continue;
        nl_addr* dst = rtnl_neigh_get_dst(neigh);
        if (dst == nullptr || nl_addr_get_len(dst) != 4) continue;
        Ipv4Neighbour row;
        row.interface_index = rtnl_neigh_get_ifindex(neigh);
        std::memcpy(&row.address, nl_addr_get_binary_addr(dst), 4);
        nl_addr* ll = rtnl_neigh_get_lladdr(neigh);
        if (ll != nullptr && nl_addr_get_len(ll) >= 6)
            std::memcpy(row.hardware_address.data(), nl_addr_get_binary_addr(ll), 6);
        row.state = rtnl_neigh_get_state(neigh);
        result.push_back(row);
    }
    std::sort(result.begin(), result.end(), [](const Ipv4Neighbour& a, const Ipv4Neighbour& b) {
        if (a.interface_index != b.interface_index) return a.interface_index < b.interface_index;
        return ntohl(a.address) < ntohl(b.address);
    });
    rows = std::move(result);
    return 0;
}

int ReplaceNeighbourHardwareAddress(int interface_index, Ipv4 address, const MacAddress& mac) {
    std::vector<Ipv4Neighbour> rows;
    if (int err = ListIpv4Neighbours(rows); err < 0) return EIO;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Ipv4Neighbour& r) {
        return r.interface_index == interface_index && r.address == address;
    });
    if (row == rows.end()) return ENOENT;

    rtnl_neigh* neigh = rtnl_neigh_alloc();
    if (neigh == nullptr) return ENOMEM;
    nl_addr* dst = nl_addr_build(AF_INET, &address, 4);
    nl_addr* ll = nl_addr_build(AF_LLC, mac.data(), 6);
    int error = ENOMEM;
    if (dst != nullptr && ll != nullptr) {
        rtnl_neigh_set_ifindex(neigh, interface_index);
        rtnl_neigh_set_dst(neigh, dst);
        rtnl_neigh_set_lladdr(neigh, ll);
        rtnl_neigh_set_state(neigh, (row->state & NUD_PERMANENT) != 0 ? NUD_PERMANENT : NUD_REACHABLE);
        nl_msg* message = nullptr;
        const int built = rtnl_neigh_build_add_request(neigh, NLM_F_REPLACE, &message);
        error = SendRouteRequest(built, message);
    }
    if (ll != nullptr) nl_addr_put(ll);
    if (dst != nullptr) nl_addr_put(dst);
    rtnl_neigh_put(neigh);
    return error;
}

}  // namespace platform
