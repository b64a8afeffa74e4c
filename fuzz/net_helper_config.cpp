// The administrator's list of public networks for the network helper, a
// file read with the rights: any text is read into networks in CIDR form
// (host bits clear, prefix 0..32) and a count of the lines skipped, never
// more; a network that allows an address allows the whole /24 around it.
// The same bytes as the file's ACL attribute are judged without fault, and
// what cannot be read is no leave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "helper/net_helper_config.h"
#include "helper/root_file_trust.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string attribute(text);
    const bool acl_form = attribute.size() >= 4 && (attribute.size() - 4) % 8 == 0;
    if (!attribute.empty() && !acl_form && nethelper::AclWriters(attribute).empty()) std::abort();
    std::size_t bad = 0;
    const std::vector<nethelper::Network> networks = nethelper::ParseNetworks(text, &bad);
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    if (networks.size() + bad > lines) std::abort();
    for (const nethelper::Network& n : networks) {
        if (n.prefix_length < 0 || n.prefix_length > 32) std::abort();
        if ((n.address & ~platform::PrefixMask(n.prefix_length)) != 0) std::abort();
        if (n.prefix_length > platform::net_helper::kPrefixLength) continue;
        // The network's own address and the last /24 in it are allowed.
        if (nethelper::CheckPrivateOrAllowed(n.address, networks)) std::abort();
        const platform::Ipv4 last = n.address | ~platform::PrefixMask(n.prefix_length);
        if (nethelper::CheckPrivateOrAllowed(last, networks)) std::abort();
    }
    return 0;
}
