#include "helper/net_helper_request.h"

#include <arpa/inet.h>
#include <linux/fib_rules.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>

namespace nethelper {

namespace nh = platform::net_helper;

namespace {

constexpr std::size_t kMaxArguments = 6;
constexpr std::size_t kMaxAdapterName = 15;  // IFNAMSIZ less the terminating zero

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number without leading zero (but "0"), at most `max`.
std::optional<long long> Number(std::string_view text, long long max) {
    if (!AllDigits(text) || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v > max) return std::nullopt;
    return v;
}

std::optional<Ipv4> Address(std::string_view text) {
    if (text.size() < 7 || text.size() > 15) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        return std::nullopt;
    return platform::ParseIpv4(text);
}

std::array<std::uint8_t, 4> Bytes(Ipv4 address) {
    std::array<std::uint8_t, 4> b{};
    std::memcpy(b.data(), &address, b.size());
    return b;
}

// Refuses what is no one station's address in a /24. `as_own`: the address
// is to be the adapter's own, so the network's address is refused too.
std::optional<Refusal> CheckStationAddress(Ipv4 address, bool as_own) {
    const auto b = Bytes(address);
    if (address == 0) return Refusal{nh::kBadAddress, "refused: zero address"};
    if (b[0] == 0) return Refusal{nh::kBadAddress, "refused: address in network 0"};
    if (b[0] == 127) return Refusal{nh::kBadAddress, "refused: loopback address"};
    if ((b[0] & 0xF0) == 0xE0) return Refusal{nh::kBadAddress, "refused: multicast address"};
    if (address == 0xFFFFFFFFu) return Refusal{nh::kBadAddress, "refused: broadcast address"};
    if ((b[0] & 0xF0) == 0xF0) return Refusal{nh::kBadAddress, "refused: reserved address"};
    if (b[3] == 255) return Refusal{nh::kBadAddress, "refused: broadcast address of the /24"};
    if (as_own && b[3] == 0) return Refusal{nh::kBadAddress, "refused: network address of the /24"};
    return std::nullopt;
}

Refusal Fixed(nh::Status status) { return Refusal{status, nh::RefusalMessage(status)}; }

// Two networks overlap when the shorter prefix holds the other's address.
bool Overlap(Ipv4 a, int a_length, Ipv4 b, int b_length) {
    const Ipv4 mask = platform::PrefixMask(std::min(a_length, b_length));
    return (a & mask) == (b & mask);
}

// A kind of adapter that is offered, and, for a VLAN, sits on one that is
// offered too (a VLAN on a bridge, a macvlan or a tap is none), down to the
// interface at the bottom, which must be in this namespace.
bool OfferedAsStacked(const platform::Ipv4Link& link, const std::vector<platform::Ipv4Link>& links) {
    constexpr int kMostLevels = 8;
    const platform::Ipv4Link* at = &link;
    for (int level = 0; level < kMostLevels; ++level) {
        if (!platform::IsOfferedAdapter(*at)) return false;
        if (at->kind != "vlan") return true;
        if (at->lower_elsewhere || at->lower == 0) return false;
        const auto lower = std::find_if(links.begin(), links.end(),
                                        [at](const platform::Ipv4Link& l) { return l.index == at->lower; });
        if (lower == links.end()) return false;
        at = &*lower;
    }
    return false;
}

const Refusal kUsage{nh::kUsage,
                     "usage: rigset-net-helper add ADAPTER A.B.C.D/24 | probe ADAPTER SOURCE TARGET MS first|all"};

}  // namespace

std::variant<Request, Refusal> ParseRequest(const std::vector<std::string_view>& arguments) {
    if (arguments.empty() || arguments.size() > kMaxArguments) return kUsage;
    for (std::string_view a : arguments) {
        if (a.size() > nh::kMaxArgumentLength) return Refusal{nh::kMalformed, "refused: argument too long"};
    }
    Request request;
    if (arguments[0] == "add") {
        if (arguments.size() != 3) return kUsage;
        request.command = Command::kAddAddress;
    } else if (arguments[0] == "probe") {
        if (arguments.size() != 6) return kUsage;
        request.command = Command::kArpProbe;
    } else {
        return Refusal{nh::kUsage, "refused: unknown command"};
    }

    const std::string_view adapter = arguments[1];
    if (AllDigits(adapter)) {
        const auto index = Number(adapter, INT_MAX);
        if (!index) return Refusal{nh::kMalformed, "refused: malformed adapter index"};
        request.adapter_index = static_cast<int>(*index);
    } else {
        const bool printable = std::all_of(adapter.begin(), adapter.end(),
                                           [](char c) { return c > ' ' && c < 0x7F && c != '/' && c != ':'; });
        if (adapter.empty() || adapter.size() > kMaxAdapterName || !printable || adapter == "." || adapter == "..")
            return Refusal{nh::kMalformed, "refused: malformed adapter name"};
        request.adapter_name = std::string(adapter);
    }

    if (request.command == Command::kAddAddress) {
        const std::string_view cidr = arguments[2];
        const std::size_t slash = cidr.find('/');
        if (slash == std::string_view::npos) return Refusal{nh::kMalformed, "refused: malformed address"};
        const auto address = Address(cidr.substr(0, slash));
        if (!address) return Refusal{nh::kMalformed, "refused: malformed address"};
        const auto prefix = Number(cidr.substr(slash + 1), 32);
        if (!prefix) return Refusal{nh::kMalformed, "refused: malformed prefix"};
        if (*prefix != nh::kPrefixLength) return Refusal{nh::kBadPrefix, "refused: prefix other than 24"};
        if (auto refused = CheckStationAddress(*address, true)) return *refused;
        request.address = *address;
        return request;
    }

    const auto source = Address(arguments[2]);
    const auto target = Address(arguments[3]);
    if (!source || !target) return Refusal{nh::kMalformed, "refused: malformed address"};
    if (*source != 0) {
        if (auto refused = CheckStationAddress(*source, false)) return Refusal{nh::kBadSource, refused->message};
    }
    if (auto refused = CheckStationAddress(*target, false)) return *refused;
    const auto timeout = Number(arguments[4], 99999);
    if (!timeout) return Refusal{nh::kMalformed, "refused: malformed time-out"};
    if (*timeout < 1 || *timeout > nh::kMaxProbeTimeoutMs)
        return Refusal{nh::kBadTimeout, "refused: time-out out of bounds"};
    if (arguments[5] != "first" && arguments[5] != "all")
        return Refusal{nh::kMalformed, "refused: malformed answer mode"};
    request.source = *source;
    request.address = *target;
    request.timeout = std::chrono::milliseconds(*timeout);
    request.all_answers = arguments[5] == "all";
    return request;
}

std::variant<platform::Ipv4Link, Refusal> CheckAdapter(const Request& request,
                                                       const std::vector<platform::Ipv4Link>& links) {
    const auto it = std::find_if(links.begin(), links.end(), [&](const platform::Ipv4Link& l) {
        return request.adapter_index ? l.index == *request.adapter_index : l.name == request.adapter_name;
    });
    if (it == links.end()) return Refusal{nh::kUnknownAdapter, "refused: unknown adapter"};
    if (it->loopback) return Refusal{nh::kUnusableAdapter, "refused: loopback adapter"};
    if (!it->up) return Refusal{nh::kUnusableAdapter, "refused: adapter is down"};
    if (request.command == Command::kArpProbe && request.source != 0) {
        const bool held =
            std::any_of(it->addresses.begin(), it->addresses.end(),
                        [&](const platform::Ipv4InterfaceAddress& a) { return a.address == request.source; });
        if (!held) return Refusal{nh::kBadSource, "refused: sender address not held by the adapter"};
    }
    if (request.command == Command::kAddAddress) {
        if (!it->ethernet || !it->broadcast || it->point_to_point) return Fixed(nh::kNotEthernet);
        if (!OfferedAsStacked(*it, links) || it->master != 0) return Fixed(nh::kAdapterKind);
        if (!it->carrier) return Refusal{nh::kUnusableAdapter, "refused: adapter has no carrier"};
        if (it->addresses.empty()) return Fixed(nh::kNoIpv4OnAdapter);
    }
    return *it;
}

namespace {

// A route the kernel made for the address `own` added to the interface
// `own_index`: its /24's route in table main, and the address's own local
// and broadcast routes in table local.
bool RouteOfOwnAddress(const platform::TableRoute& route, const OwnAddress* own) {
    if (own == nullptr || route.protocol != RTPROT_KERNEL || route.output_index != own->index) return false;
    const Ipv4 network = own->address & platform::PrefixMask(nh::kPrefixLength);
    const Ipv4 broadcast = network | ~platform::PrefixMask(nh::kPrefixLength);
    if (route.destination_length == nh::kPrefixLength) return route.destination == network;
    if (route.destination_length != 32) return false;
    return route.destination == own->address || route.destination == broadcast || route.destination == network;
}

// Above every prefix length a rule can leave out: no rule.
constexpr int kNoRule = 33;

// Notes a rule to `table` that leaves routes of `suppress` bits or fewer
// out (-1: none); a table keeps the least any of its rules leaves out.
void Narrowest(std::map<unsigned, int>& tables, unsigned table, int suppress) {
    const auto [it, added] = tables.emplace(table, suppress);
    if (!added) it->second = std::min(it->second, suppress);
}

}  // namespace

std::optional<Refusal> CheckNetworkUnreached(Ipv4 address, const platform::Ipv4Routing& routing,
                                             const OwnAddress* own) {
    const Ipv4 network = address & platform::PrefixMask(nh::kPrefixLength);
    // The tables some traffic to the network can be looked up in, each with
    // the longest prefix all of its rules to it leave out (-1: none), and
    // the same for the rules among them that select the network by its
    // destination: through those, a default route of the table reaches it
    // too (a rule without a destination, such as a full-tunnel VPN's, leaves
    // a table's default route to the traffic it sends elsewhere anyway).
    std::map<unsigned, int> tables;
    std::map<unsigned, int> selected;
    bool every_table = false;
    int every_table_selected = kNoRule;
    for (const platform::PolicyRule& rule : routing.rules) {
        // A rule's other selectors (user, mark, interface, type of service,
        // source) match some traffic; only its destination rules it out.
        const bool applies = rule.inverted || rule.destination_length == 0 ||
                             Overlap(rule.destination, rule.destination_length, network, nh::kPrefixLength);
        if (!applies) continue;
        if (rule.action == FR_ACT_BLACKHOLE || rule.action == FR_ACT_UNREACHABLE || rule.action == FR_ACT_PROHIBIT)
            return Fixed(nh::kNetworkRouted);
        if (rule.action != FR_ACT_TO_TBL) continue;
        const bool by_destination = !rule.inverted && rule.destination_length > 0;
        if (rule.l3mdev) {
            every_table = true;
            if (by_destination) every_table_selected = std::min(every_table_selected, rule.suppress_prefix_length);
        }
        Narrowest(tables, rule.table, rule.suppress_prefix_length);
        if (by_destination) Narrowest(selected, rule.table, rule.suppress_prefix_length);
    }
    for (const platform::TableRoute& route : routing.routes) {
        // A throw route sends the lookup on to the next rule.
        if (route.type == RTN_THROW) continue;
        if (route.destination_length == 0) {
            // A default route reaches the network only through a rule
            // that selects it by its destination.
            const auto it = selected.find(route.table);
            if (every_table_selected < 0 || (it != selected.end() && it->second < 0)) return Fixed(nh::kNetworkRouted);
            continue;
        }
        if (!Overlap(route.destination, route.destination_length, network, nh::kPrefixLength)) continue;
        if (RouteOfOwnAddress(route, own)) continue;
        const auto it = tables.find(route.table);
        if (every_table || (it != tables.end() && route.destination_length > it->second))
            return Fixed(nh::kNetworkRouted);
    }
    return std::nullopt;
}

std::optional<Refusal> CheckAddressFree(Ipv4 address, const std::vector<platform::Ipv4Link>& links,
                                        const platform::Ipv4Routing& routing, const OwnAddress* own) {
    const auto others = [own](const platform::Ipv4Link& link, const platform::Ipv4InterfaceAddress& a) {
        return own == nullptr || link.index != own->index || a.address != own->address;
    };
    for (const platform::Ipv4Link& link : links) {
        for (const platform::Ipv4InterfaceAddress& a : link.addresses) {
            if (a.address == address && others(link, a)) return Fixed(nh::kAddressHeld);
        }
    }
    for (const platform::Ipv4Link& link : links) {
        for (const platform::Ipv4InterfaceAddress& a : link.addresses) {
            if (others(link, a) && Overlap(a.address, a.prefix_length, address, nh::kPrefixLength))
                return Fixed(nh::kNetworkOnLink);
        }
    }
    return CheckNetworkUnreached(address, routing, own);
}

std::optional<Refusal> CheckAdapterUnchanged(const platform::Ipv4Link& before, const platform::Ipv4Link& now) {
    bool same = now.index == before.index && now.name == before.name;
    for (const platform::Ipv4InterfaceAddress& held : before.addresses) {
        same = same && std::any_of(now.addresses.begin(), now.addresses.end(),
                                   [&](const platform::Ipv4InterfaceAddress& a) { return a.address == held.address; });
    }
    if (same) return std::nullopt;
    return Refusal{nh::kUnusableAdapter, "refused: adapter changed during the probe"};
}

std::optional<Refusal> CheckPrivateOrAllowed(Ipv4 address, const std::vector<Network>& allowed) {
    const auto b = Bytes(address);
    if (b[0] == 10 || (b[0] == 172 && (b[1] & 0xF0) == 16) || (b[0] == 192 && b[1] == 168)) return std::nullopt;
    for (const Network& n : allowed) {
        if (n.prefix_length <= nh::kPrefixLength && Overlap(n.address, n.prefix_length, address, nh::kPrefixLength))
            return std::nullopt;
    }
    return Fixed(nh::kPublicNetwork);
}

std::optional<Refusal> CheckCaller(const platform::NetHelperUser& user, std::optional<std::uint32_t> helper_group) {
    if (user.uid == 0) return std::nullopt;
    if (helper_group && platform::MayRunNetHelper(user, *helper_group)) return std::nullopt;
    return Fixed(nh::kNotPermitted);
}

Refusal StartFailed() { return Fixed(nh::kStartFailed); }

Refusal RightUnavailable() { return Fixed(nh::kRightUnavailable); }

Refusal Busy() { return Fixed(nh::kBusy); }

Refusal NoLog() { return Fixed(nh::kNoLog); }

Refusal TimedOut() { return Fixed(nh::kTimedOut); }

}  // namespace nethelper
