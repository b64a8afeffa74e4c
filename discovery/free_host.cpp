#include "discovery/free_host.h"

#include <cerrno>
#include <cstring>

namespace hostnet {

Ipv4Bytes Bytes(platform::Ipv4 address) {
    Ipv4Bytes bytes{};
    std::memcpy(bytes.data(), &address, bytes.size());
    return bytes;
}

bool IsUnicastDeviceAddress(const Ipv4Bytes& device) {
    const std::uint8_t first = device[0];
    return first != 0 && first != 127 && first != 255 && (first & 0xF0) != 0xE0;
}

bool SharesNetwork(const AdapterRecord& adapter, const Ipv4Bytes& device) {
    for (int i = 0; i < adapter.address_count && i < kMaxAdapterAddresses; ++i) {
        const Ipv4Bytes own = Bytes(adapter.addresses[static_cast<size_t>(i)]);
        if (own[0] == device[0] && own[1] == device[1] && own[2] == device[2]) return true;
    }
    return false;
}

FreeHost FindFreeHost(const Ipv4Bytes& device, std::uint8_t own_host, const ProbeTarget& probe,
                      platform::StopToken stop) {
    auto ask = [&](int host) {
        FreeHost result;
        result.candidate = platform::MakeIpv4(device[0], device[1], device[2], static_cast<std::uint8_t>(host));
        result.code = stop.stop_requested() ? ECANCELED : probe(result.candidate, stop);
        return result;
    };
    // Host numbers 0 and 255 are the network's and the broadcast address.
    if (own_host != 0 && own_host != 255) {
        const FreeHost own = ask(own_host);
        if (own.code != platform::kArpAnswered) return own;
    }
    for (int host = kFirstFreeHost; host <= kLastFreeHost; ++host) {
        const FreeHost next = ask(host);
        // Free, or an error: either ends the search at once.
        if (next.code != platform::kArpAnswered) return next;
    }
    return {};
}

}  // namespace hostnet
