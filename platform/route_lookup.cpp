#include "platform/route_lookup.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

struct RouteRequest {
    nlmsghdr header;
    rtmsg route;
    std::array<char, RTA_SPACE(sizeof(Ipv4))> destination;
};

class LookupSocket {
public:
    explicit LookupSocket(int fd) : fd_(fd) {}
    ~LookupSocket() {
        if (fd_ >= 0) (void)close(fd_);
    }
    LookupSocket(const LookupSocket&) = delete;
    LookupSocket& operator=(const LookupSocket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

RouteLookup LookupFailure(int error) {
    RouteLookup lookup;
    lookup.error = error;
    return lookup;
}

// Reads the answer's RTM_NEWROUTE message or its error.
RouteLookup ReadAnswer(const char* data, std::size_t size, std::uint32_t sequence) {
    auto remaining = static_cast<int>(size);
    for (const auto* h = reinterpret_cast<const nlmsghdr*>(data); NLMSG_OK(h, remaining);
         h = NLMSG_NEXT(h, remaining)) {
        if (h->nlmsg_seq != sequence) continue;
        if (h->nlmsg_type == NLMSG_ERROR) {
            if (h->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) return LookupFailure(EPROTO);
            const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
            return LookupFailure(e->error < 0 ? -e->error : EPROTO);
        }
        if (h->nlmsg_type != RTM_NEWROUTE || h->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) continue;
        const auto* r = static_cast<const rtmsg*>(NLMSG_DATA(h));
        RouteLookup lookup;
        lookup.table = r->rtm_table;
        lookup.prefix_length = r->rtm_dst_len;
        lookup.type = r->rtm_type;
        int length = static_cast<int>(RTM_PAYLOAD(h));
        for (const rtattr* a = RTM_RTA(r); RTA_OK(a, length); a = RTA_NEXT(a, length)) {
            if (a->rta_type == RTA_TABLE && RTA_PAYLOAD(a) >= sizeof(std::uint32_t)) {
                std::uint32_t table = 0;
                std::memcpy(&table, RTA_DATA(a), sizeof table);
                lookup.table = table;
            }
        }
        return lookup;
    }
    return LookupFailure(EPROTO);
}

}  // namespace

RouteLookup LookUpIpv4Route(Ipv4 destination) {
    const LookupSocket fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (fd.get() < 0) return LookupFailure(errno);
    // The kernel answers at once; the limit only guards against a lost one.
    const timeval limit{2, 0};
    (void)setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;

    RouteRequest request{};
    constexpr std::uint32_t kSequence = 1;
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg)) + RTA_LENGTH(sizeof(Ipv4));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = kSequence;
    request.route.rtm_family = AF_INET;
    request.route.rtm_dst_len = 32;
    // The matching route itself, with the table that holds it (without
    // RTM_F_LOOKUP_TABLE the answer names table main whatever held it).
    request.route.rtm_flags = RTM_F_FIB_MATCH | RTM_F_LOOKUP_TABLE;
    auto* attribute = reinterpret_cast<rtattr*>(request.destination.data());
    attribute->rta_type = RTA_DST;
    attribute->rta_len = RTA_LENGTH(sizeof(Ipv4));
    std::memcpy(RTA_DATA(attribute), &destination, sizeof destination);
    for (;;) {
        if (sendto(fd.get(), &request, request.header.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
                   sizeof kernel) >= 0)
            break;
        if (errno != EINTR) return LookupFailure(errno);
    }
    alignas(nlmsghdr) std::array<char, 8192> buffer{};
    for (;;) {
        const ssize_t n = recv(fd.get(), buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LookupFailure(errno == EAGAIN ? ETIMEDOUT : errno);
        return ReadAnswer(buffer.data(), static_cast<std::size_t>(n), kSequence);
    }
}

bool IsMainDefaultRoute(const RouteLookup& lookup) {
    return lookup.error == 0 && lookup.table == RT_TABLE_MAIN && lookup.prefix_length == 0 &&
           lookup.type == RTN_UNICAST;
}

}  // namespace platform
