#include "platform/route_lookup.h"

#include <linux/fib_rules.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

class DumpSocket {
public:
    explicit DumpSocket(int flags = 0) : fd_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | flags, NETLINK_ROUTE)) {}
    ~DumpSocket() {
        if (fd_ >= 0) (void)close(fd_);
    }
    DumpSocket(const DumpSocket&) = delete;
    DumpSocket& operator=(const DumpSocket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::uint32_t U32(const rtattr* a) {
    std::uint32_t value = 0;
    if (RTA_PAYLOAD(a) >= sizeof value) std::memcpy(&value, RTA_DATA(a), sizeof value);
    return value;
}

Ipv4 Address(const rtattr* a) {
    Ipv4 value = 0;
    if (RTA_PAYLOAD(a) >= sizeof value) std::memcpy(&value, RTA_DATA(a), sizeof value);
    return value;
}

void ReadRule(const nlmsghdr* h, Ipv4Routing& routing) {
    if (h->nlmsg_len < NLMSG_LENGTH(sizeof(fib_rule_hdr))) return;
    const auto* r = static_cast<const fib_rule_hdr*>(NLMSG_DATA(h));
    if (r->family != AF_INET) return;
    PolicyRule rule;
    rule.action = r->action;
    rule.table = r->table;
    rule.destination_length = r->dst_len;
    rule.inverted = (r->flags & FIB_RULE_INVERT) != 0;
    auto length = static_cast<int>(h->nlmsg_len - NLMSG_LENGTH(sizeof(fib_rule_hdr)));
    const auto* a = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(r) + NLMSG_ALIGN(sizeof *r));
    for (; RTA_OK(a, length); a = RTA_NEXT(a, length)) {
        if (a->rta_type == FRA_TABLE) rule.table = U32(a);
        if (a->rta_type == FRA_DST) rule.destination = Address(a);
        if (a->rta_type == FRA_SUPPRESS_PREFIXLEN) {
            const std::uint32_t suppress = U32(a);
            rule.suppress_prefix_length = suppress > 32 ? -1 : static_cast<int>(suppress);
        }
        if (a->rta_type == FRA_L3MDEV && RTA_PAYLOAD(a) >= 1)
            rule.l3mdev = *static_cast<const std::uint8_t*>(RTA_DATA(a)) != 0;
    }
    routing.rules.push_back(rule);
}

void ReadRoute(const nlmsghdr* h, Ipv4Routing& routing) {
    if (h->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) return;
    const auto* r = static_cast<const rtmsg*>(NLMSG_DATA(h));
    if (r->rtm_family != AF_INET) return;
    TableRoute route;
    route.table = r->rtm_table;
    route.destination_length = r->rtm_dst_len;
    route.type = r->rtm_type;
    route.protocol = r->rtm_protocol;
    int length = static_cast<int>(RTM_PAYLOAD(h));
    for (const rtattr* a = RTM_RTA(r); RTA_OK(a, length); a = RTA_NEXT(a, length)) {
        if (a->rta_type == RTA_TABLE) route.table = U32(a);
        if (a->rta_type == RTA_DST) route.destination = Address(a);
        if (a->rta_type == RTA_OIF) route.output_index = static_cast<int>(U32(a));
    }
    routing.routes.push_back(route);
}

// One dump of `type` (RTM_GETRULE or RTM_GETROUTE); each message goes to
// `read`. 0, EAGAIN when the tables changed during the dump, or an error.
template <class Read>
int Dump(std::uint16_t type, Read read) {
    const DumpSocket fd;
    if (fd.get() < 0) return errno;
    // The kernel answers at once; the limit only guards against a lost answer.
    const timeval limit{2, 0};
    (void)setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    constexpr std::uint32_t kSequence = 1;
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = kSequence;
    request.body.rtgen_family = AF_INET;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    while (sendto(fd.get(), &request, request.header.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
                  sizeof kernel) < 0) {
        if (errno != EINTR) return errno;
    }
    // The kernel makes each part of a dump to fit the largest read the
    // socket has seen, up to 32 KiB: this buffer takes any part whole.
    alignas(nlmsghdr) std::array<char, 65536> buffer{};
    bool interrupted = false;
    for (;;) {
        iovec part{buffer.data(), buffer.size()};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t n = recvmsg(fd.get(), &message, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno == EAGAIN ? ETIMEDOUT : errno;
        if ((message.msg_flags & MSG_TRUNC) != 0) return EMSGSIZE;
        auto remaining = static_cast<int>(n);
        for (const auto* h = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(h, remaining);
             h = NLMSG_NEXT(h, remaining)) {
            if (h->nlmsg_seq != kSequence) continue;
            if ((h->nlmsg_flags & NLM_F_DUMP_INTR) != 0) interrupted = true;
            if (h->nlmsg_type == NLMSG_DONE) return interrupted ? EAGAIN : 0;
            if (h->nlmsg_type == NLMSG_ERROR) {
                if (h->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) return EPROTO;
                const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
                return e->error < 0 ? -e->error : EPROTO;
            }
            if (h->nlmsg_type == type - 2) read(h);  // RTM_NEWRULE, RTM_NEWROUTE
        }
    }
}

// Whether the kernel announced a change of a rule or route on `monitor`
// since it was bound (a queue that overflowed counts as one).
bool Changed(int monitor) {
    alignas(nlmsghdr) std::array<char, 8192> buffer{};
    for (;;) {
        const ssize_t n = recv(monitor, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n >= 0) return true;
        if (errno == EINTR) continue;
        return errno != EAGAIN;
    }
}

}  // namespace

int ReadIpv4Routing(Ipv4Routing& routing) {
    static_assert(RTM_NEWRULE == RTM_GETRULE - 2 && RTM_NEWROUTE == RTM_GETROUTE - 2);
    // The kernel marks an interrupted dump of routes, not one of rules,
    // which it continues by position: a rule deleted between two parts
    // moves an unchanged one into the part already read. So the reading
    // listens to the kernel's announcements of rules and routes from before
    // its dumps; a reading that any change met, or that the kernel marked,
    // is read again.
    constexpr int kAttempts = 20;
    int error = EAGAIN;
    for (int attempt = 0; attempt < kAttempts && error == EAGAIN; ++attempt) {
        routing = {};
        const DumpSocket monitor(SOCK_NONBLOCK);
        if (monitor.get() < 0) return errno;
        sockaddr_nl groups{};
        groups.nl_family = AF_NETLINK;
        groups.nl_groups = RTMGRP_IPV4_RULE | RTMGRP_IPV4_ROUTE;
        if (bind(monitor.get(), reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0) return errno;
        error = Dump(RTM_GETRULE, [&routing](const nlmsghdr* h) { ReadRule(h, routing); });
        if (error == 0) error = Dump(RTM_GETROUTE, [&routing](const nlmsghdr* h) { ReadRoute(h, routing); });
        if (error == 0 && Changed(monitor.get())) error = EAGAIN;
    }
    return error;
}

}  // namespace platform
