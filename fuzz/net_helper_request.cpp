// The network helper's request, the input that crosses from the caller to
// the rights: any argument list (the bytes split at each zero byte) is read
// into one request or one refusal with a status of the helper's own, never
// more; an accepted request holds only what the helper may act on, and an
// add request that passes every check of the helper names a commissioning
// adapter (of a kind offered, no bridge port, with carrier) and a free
// private address in a network no interface is on and the kernel routes
// only by the main table's default route.
#include <linux/fib_rules.h>
#include <linux/rtnetlink.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <variant>
#include <vector>

#include "helper/net_helper_request.h"

namespace {

namespace nh = platform::net_helper;

std::vector<platform::Ipv4Link> Links() {
    platform::Ipv4Link lo;
    lo.index = 1;
    lo.name = "lo";
    lo.up = true;
    lo.loopback = true;
    lo.addresses = {{platform::MakeIpv4(127, 0, 0, 1), 0, 8, 0}};
    platform::Ipv4Link eth;
    eth.index = 2;
    eth.name = "eth0";
    eth.up = true;
    eth.ethernet = true;
    eth.broadcast = true;
    eth.carrier = true;
    eth.addresses = {{platform::MakeIpv4(192, 168, 2, 1), 0, 24, platform::MakeIpv4(192, 168, 2, 255)}};
    platform::Ipv4Link down = eth;
    down.index = 3;
    down.name = "eth1";
    down.up = false;
    platform::Ipv4Link bare = eth;
    bare.index = 4;
    bare.name = "eth2";
    bare.addresses.clear();
    platform::Ipv4Link tun;
    tun.index = 5;
    tun.name = "tun0";
    tun.up = true;
    tun.point_to_point = true;
    tun.addresses = {{platform::MakeIpv4(10, 8, 0, 1), 0, 24, 0}};
    platform::Ipv4Link port = eth;
    port.index = 6;
    port.name = "port0";
    port.kind = "veth";
    port.master = 8;
    port.addresses = {{platform::MakeIpv4(10, 6, 0, 1), 0, 24, 0}};
    platform::Ipv4Link dark = eth;
    dark.index = 7;
    dark.name = "dark0";
    dark.carrier = false;
    dark.addresses = {{platform::MakeIpv4(10, 7, 0, 1), 0, 24, 0}};
    platform::Ipv4Link bridge = eth;
    bridge.index = 8;
    bridge.name = "br0";
    bridge.kind = "bridge";
    bridge.addresses = {{platform::MakeIpv4(10, 8, 8, 1), 0, 24, 0}};
    return {lo, eth, down, bare, tun, port, dark, bridge};
}

// The routing of a made-up machine: the kernel's rules, a route to
// 172.16.0.0/12 and the default route in main, a prohibit rule for
// 10.9.9.0/24.
platform::Ipv4Routing Routing() {
    platform::Ipv4Routing routing;
    routing.rules = {platform::PolicyRule{FR_ACT_PROHIBIT, 0, platform::MakeIpv4(10, 9, 9, 0), 24},
                     platform::PolicyRule{FR_ACT_TO_TBL, RT_TABLE_LOCAL},
                     platform::PolicyRule{FR_ACT_TO_TBL, RT_TABLE_MAIN}};
    routing.routes = {platform::TableRoute{RT_TABLE_MAIN, platform::MakeIpv4(172, 16, 0, 0), 12, RTN_UNICAST, 3, 2},
                      platform::TableRoute{RT_TABLE_MAIN, 0, 0, RTN_UNICAST, 3, 2}};
    return routing;
}

bool Private(platform::Ipv4 address) {
    const std::uint8_t a = address & 0xFF;
    const std::uint8_t b = (address >> 8) & 0xFF;
    return a == 10 || (a == 172 && (b & 0xF0) == 16) || (a == 192 && b == 168);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments;
    std::size_t start = 0;
    while (start <= text.size() && arguments.size() < 16) {
        std::size_t end = text.find('\0', start);
        if (end == std::string_view::npos) end = text.size();
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const auto parsed = nethelper::ParseRequest(arguments);
    if (const auto* refused = std::get_if<nethelper::Refusal>(&parsed)) {
        // Reading the request alone refuses only its form and values.
        if (refused->status < nh::kUsage || refused->status > nh::kBadSource) std::abort();
        if (refused->message == nullptr || *refused->message == '\0') std::abort();
        return 0;
    }
    const auto& request = std::get<nethelper::Request>(parsed);
    if (arguments.size() != 3 && arguments.size() != 6) std::abort();
    const std::uint8_t first = static_cast<std::uint8_t>(request.address & 0xFF);
    if (request.address == 0 || first == 0 || first == 127 || first >= 224) std::abort();
    if (request.command == nethelper::Command::kArpProbe &&
        (request.timeout.count() < 1 || request.timeout.count() > nh::kMaxProbeTimeoutMs))
        std::abort();
    const std::vector<platform::Ipv4Link> links = Links();
    const auto checked = nethelper::CheckAdapter(request, links);
    const auto* link = std::get_if<platform::Ipv4Link>(&checked);
    if (link == nullptr) return 0;
    if (link->loopback || !link->up) std::abort();
    if (request.command != nethelper::Command::kAddAddress) return 0;
    if (!link->ethernet || !link->broadcast || link->point_to_point || link->addresses.empty()) std::abort();
    if (!link->carrier || link->master != 0 || !platform::IsOfferedAdapter(*link)) std::abort();
    if (nethelper::CheckAddressFree(request.address, links, Routing())) return 0;
    for (const auto& l : links) {
        for (const auto& a : l.addresses) {
            const platform::Ipv4 mask = platform::PrefixMask(std::min(a.prefix_length, nh::kPrefixLength));
            if ((a.address & mask) == (request.address & mask)) std::abort();
        }
    }
    const std::uint8_t second = (request.address >> 8) & 0xFF;
    if (first == 172 && (second & 0xF0) == 16) std::abort();                                // the /12 route
    if (first == 10 && second == 9 && ((request.address >> 16) & 0xFF) == 9) std::abort();  // the prohibit rule
    if (nethelper::CheckPrivateOrAllowed(request.address, {})) {
        if (Private(request.address)) std::abort();
    } else if (!Private(request.address)) {
        std::abort();
    }
    return 0;
}
