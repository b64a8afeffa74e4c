// rigset-net-helper: the only part of rigset that holds network rights. It
// adds one IPv4 address (prefix 24) to an adapter, or sends the ARP probe
// for one address and reports the stations that answered; nothing else.
// Installed root:rigset 0750 with cap_net_admin,cap_net_raw+ep; it checks
// its caller once more itself. Request, answer and exit statuses:
// platform/net_helper_protocol.h and helper/net_helper_request.h.

#include <cerrno>
#include <string>
#include <string_view>
#include <unistd.h>
#include <variant>
#include <vector>

#include "helper/net_helper_request.h"
#include "platform/arp_probe.h"
#include "platform/helper_process.h"
#include "platform/ipv4_interfaces.h"
#include "platform/net_helper_protocol.h"
#include "platform/netlink_address.h"

namespace {

namespace nh = platform::net_helper;

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

int Refuse(const nethelper::Refusal& refusal) {
    WriteAll(2, std::string(refusal.message) + "\n");
    return refusal.status;
}

int Failed(int error) {
    if (error <= 0 || error > 4095) error = EIO;
    WriteAll(1, nh::ErrorAnswer(error));
    return nh::kFailed;
}

int AddAddress(const nethelper::Request& request, const platform::Ipv4Link& link, std::uint32_t uid) {
    // The step needs CAP_NET_ADMIN alone; failing to drop the other right
    // is no reason not to do it.
    (void)platform::KeepOnlyNetRight(platform::NetRight::kAdmin);
    const int error = platform::AddIpv4Address(link.index, request.address, nh::kPrefixLength);
    if (error != 0) return Failed(error);
    platform::LogAddedAddress(uid, link.name, link.index, request.address);
    WriteAll(1, nh::AddedAnswer());
    return nh::kDone;
}

int Probe(const nethelper::Request& request, const platform::Ipv4Link& link) {
    (void)platform::KeepOnlyNetRight(platform::NetRight::kRaw);
    platform::ArpProbeRequest probe;
    probe.interface_index = link.index;
    probe.source = request.source;
    probe.target = request.address;
    probe.timeout = request.timeout;
    probe.all_answers = request.all_answers;
    const platform::ArpProbeResult result = platform::SendArpProbe(probe);
    if (result.code != platform::kArpAnswered && result.code != platform::kArpNoAnswer) return Failed(result.code);
    WriteAll(1, nh::ProbeAnswer(result.answers));
    return nh::kDone;
}

int Serve(int argc, char** argv) {
    if (!platform::PrepareHelperProcess()) return Refuse(nethelper::StartFailed());
    const platform::NetHelperUser user = platform::CurrentNetHelperUser();
    if (auto refused = nethelper::CheckCaller(user)) return Refuse(*refused);

    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const auto parsed = nethelper::ParseRequest(arguments);
    if (const auto* refused = std::get_if<nethelper::Refusal>(&parsed)) return Refuse(*refused);
    const auto& request = std::get<nethelper::Request>(parsed);

    std::vector<platform::Ipv4Link> links;
    if (platform::ListIpv4Links(links) != 0) return Failed(EIO);
    const auto adapter = nethelper::CheckAdapter(request, links);
    if (const auto* refused = std::get_if<nethelper::Refusal>(&adapter)) return Refuse(*refused);
    const auto& link = std::get<platform::Ipv4Link>(adapter);

    return request.command == nethelper::Command::kAddAddress ? AddAddress(request, link, user.uid)
                                                              : Probe(request, link);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Serve(argc, argv);
    } catch (...) {
        // Out of memory: nothing was done, nothing is said on standard output.
        return Failed(ENOMEM);
    }
}
