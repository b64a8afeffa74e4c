// The network helper's request, the input that crosses from the caller to
// the rights: any argument list (the bytes split at each zero byte) is read
// into one request or one refusal with a status of the helper's own, never
// more; an accepted request holds only what the helper may act on.
#include <cstddef>
#include <cstdint>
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
    eth.addresses = {{platform::MakeIpv4(192, 0, 2, 1), 0, 24, platform::MakeIpv4(192, 0, 2, 255)}};
    platform::Ipv4Link down = eth;
    down.index = 3;
    down.name = "eth1";
    down.up = false;
    return {lo, eth, down};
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
        if (refused->status <= nh::kFailed || refused->status >= nh::kNotPermitted) std::abort();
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
    const auto checked = nethelper::CheckAdapter(request, Links());
    if (const auto* link = std::get_if<platform::Ipv4Link>(&checked)) {
        if (link->loopback || !link->up) std::abort();
    }
    return 0;
}
