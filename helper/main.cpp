// rigset-net-helper: the only part of rigset that holds network rights. It
// adds one IPv4 address (prefix 24) to a commissioning adapter, or sends the
// ARP probe for one address and reports the stations that answered; nothing
// else. It decides for itself whoever calls it (net_helper_protocol.h says
// what it accepts). Installed root:rigset 0750 with
// cap_net_admin,cap_net_raw+p: nothing is in effect from exec, and the one
// right a step needs is raised just around the call that needs it and
// cleared right after. Every call leaves one line in the system log. Request,
// answer and exit statuses: platform/net_helper_protocol.h and
// helper/net_helper_request.h.

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <string>
#include <string_view>
#include <unistd.h>
#include <variant>
#include <vector>

#include "helper/net_helper_config.h"
#include "helper/net_helper_request.h"
#include "platform/arp_probe.h"
#include "platform/capabilities.h"
#include "platform/helper_process.h"
#include "platform/ipv4_interfaces.h"
#include "platform/net_helper_protocol.h"
#include "platform/netlink_address.h"
#include "platform/packet_socket.h"

#ifndef RIGSET_NET_HELPER_CONFIG
#define RIGSET_NET_HELPER_CONFIG platform::net_helper::kConfigPath
#endif
// The tests' build also appends each log line to this file.
#ifndef RIGSET_NET_HELPER_LOG_COPY
#define RIGSET_NET_HELPER_LOG_COPY nullptr
#endif

namespace {

namespace nh = platform::net_helper;

// The helper's own probe of an address before it adds it: three requests
// within this window (ArpProbeRequest repeats it every third).
constexpr std::chrono::milliseconds kAddProbeWindow{1000};

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// One call: what was asked, and its one log line when it ends.
class Call {
public:
    Call(int argc, char** argv) : uid_(getuid()) {
        if (argc > 1) command_ = argv[1];
        if (argc > 2) adapter_ = argv[2];
        if (argc > 3) address_ = argv[argc > 4 ? 4 : 3];
    }

    void Note(std::string note) { note_ = std::move(note); }

    int Refuse(const nethelper::Refusal& refusal) {
        WriteAll(2, std::string(refusal.message) + "\n");
        return End(refusal.status, std::string(refusal.message) + " (status " + std::to_string(refusal.status) + ")");
    }
    int Failed(int error) {
        if (error <= 0 || error > 4095) error = EIO;
        WriteAll(1, nh::ErrorAnswer(error));
        return End(nh::kFailed, "failed: " + platform::ErrorNumberText(error));
    }
    int Done(const std::string& answer, const std::string& outcome) {
        WriteAll(1, answer);
        return End(nh::kDone, outcome);
    }

private:
    int End(int status, std::string outcome) {
        if (!note_.empty()) outcome += "; " + note_;
        const std::string line = platform::HelperCallLine(uid_, command_, adapter_, address_, outcome);
        platform::LogHelperCall(line);
        if (const char* copy = RIGSET_NET_HELPER_LOG_COPY) {
            const int fd = open(copy, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                WriteAll(fd, line + "\n");
                (void)close(fd);
            }
        }
        return status;
    }

    std::uint32_t uid_;
    std::string command_;
    std::string adapter_;
    std::string address_;
    std::string note_;
};

// Opens the packet socket for ARP about `about` with CAP_NET_RAW in effect
// only for that step, then keeps in the permitted set only `keep`. False
// with *refusal set when a right could not be raised or cleared (the socket
// is closed then), false with *error set when opening failed.
bool OpenProbeSocket(platform::PacketSocket& socket, int index, platform::Ipv4 about,
                     std::initializer_list<platform::NetRight> keep, bool* refused, int* error) {
    *refused = false;
    *error = 0;
    if (!platform::RaiseNetRight(platform::NetRight::kRaw)) {
        (void)platform::KeepOnlyNetRights({});
        *refused = true;
        return false;
    }
    *error = socket.OpenArp(index, about);
    if (!platform::KeepOnlyNetRights(keep)) {
        socket.Close();
        *refused = true;
        return false;
    }
    return *error == 0;
}

int Probe(Call& call, const nethelper::Request& request, const platform::Ipv4Link& link) {
    platform::PacketSocket socket;
    bool refused = false;
    int error = 0;
    if (!OpenProbeSocket(socket, link.index, request.address, {}, &refused, &error))
        return refused ? call.Refuse(nethelper::RightUnavailable()) : call.Failed(error);
    platform::ArpProbeRequest probe;
    probe.interface_index = link.index;
    probe.source = request.source;
    probe.target = request.address;
    probe.timeout = request.timeout;
    probe.all_answers = request.all_answers;
    const platform::ArpProbeResult result = platform::SendArpProbe(socket, probe);
    if (result.code != platform::kArpAnswered && result.code != platform::kArpNoAnswer) return call.Failed(result.code);
    return call.Done(nh::ProbeAnswer(result.answers), "probed: " + std::to_string(result.answers.size()) + " answered");
}

int AddAddress(Call& call, const nethelper::Request& request, const platform::Ipv4Link& link,
               const std::vector<platform::Ipv4Link>& links) {
    std::vector<platform::Ipv4Route> routes;
    if (platform::ListIpv4Routes(routes) != 0) return call.Failed(EIO);
    if (auto refused = nethelper::CheckAddressFree(request.address, links, routes)) return call.Refuse(*refused);
    const nethelper::AdministratorNetworks allowed = nethelper::ReadAdministratorNetworks(RIGSET_NET_HELPER_CONFIG);
    call.Note(allowed.note);
    if (auto refused = nethelper::CheckPrivateOrAllowed(request.address, allowed.networks))
        return call.Refuse(*refused);

    // The probe of RFC 5227: sender address 0.0.0.0, any station that uses
    // the address answers.
    platform::PacketSocket socket;
    bool refused = false;
    int error = 0;
    if (!OpenProbeSocket(socket, link.index, request.address, {platform::NetRight::kAdmin}, &refused, &error))
        return refused ? call.Refuse(nethelper::RightUnavailable()) : call.Failed(error);
    platform::ArpProbeRequest probe;
    probe.interface_index = link.index;
    probe.source = 0;
    probe.target = request.address;
    probe.timeout = kAddProbeWindow;
    const platform::ArpProbeResult heard = platform::SendArpProbe(socket, probe);
    socket.Close();
    if (heard.code == platform::kArpAnswered)
        return call.Refuse(nethelper::Refusal{nh::kAddressInUse, nh::RefusalMessage(nh::kAddressInUse)});
    if (heard.code != platform::kArpNoAnswer) return call.Failed(heard.code);

    if (!platform::RaiseNetRight(platform::NetRight::kAdmin)) {
        (void)platform::KeepOnlyNetRights({});
        return call.Refuse(nethelper::RightUnavailable());
    }
    error = platform::AddIpv4Address(link.index, request.address, nh::kPrefixLength);
    if (!platform::KeepOnlyNetRights({})) {
        call.Note(error == 0 ? "the address was added" : "nothing was added");
        return call.Refuse(nethelper::RightUnavailable());
    }
    if (error != 0) return call.Failed(error);
    return call.Done(nh::AddedAnswer(), "added (index " + std::to_string(link.index) + ")");
}

int Serve(int argc, char** argv) {
    const bool prepared = platform::PrepareHelperProcess();
    Call call(argc, argv);
    if (!prepared) return call.Refuse(nethelper::StartFailed());
    // Nothing is in effect from here until a step raises its right.
    if (!platform::KeepOnlyNetRights({platform::NetRight::kAdmin, platform::NetRight::kRaw}))
        return call.Refuse(nethelper::RightUnavailable());
    const platform::NetHelperUser user = platform::CurrentNetHelperUser();
    if (auto refused = nethelper::CheckCaller(user, platform::OwnProgramGroup())) return call.Refuse(*refused);

    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const auto parsed = nethelper::ParseRequest(arguments);
    if (const auto* refused = std::get_if<nethelper::Refusal>(&parsed)) return call.Refuse(*refused);
    const auto& request = std::get<nethelper::Request>(parsed);
    const bool add = request.command == nethelper::Command::kAddAddress;
    // The rights the command may need stay permitted; the other goes.
    const bool narrowed = add ? platform::KeepOnlyNetRights({platform::NetRight::kAdmin, platform::NetRight::kRaw})
                              : platform::KeepOnlyNetRights({platform::NetRight::kRaw});
    if (!narrowed) return call.Refuse(nethelper::RightUnavailable());

    std::vector<platform::Ipv4Link> links;
    if (platform::ListIpv4Links(links) != 0) return call.Failed(EIO);
    const auto adapter = nethelper::CheckAdapter(request, links);
    if (const auto* refused = std::get_if<nethelper::Refusal>(&adapter)) return call.Refuse(*refused);
    const auto& link = std::get<platform::Ipv4Link>(adapter);
    return add ? AddAddress(call, request, link, links) : Probe(call, request, link);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Serve(argc, argv);
    } catch (...) {
        // Out of memory: nothing was done, nothing is said on standard output.
        (void)platform::KeepOnlyNetRights({});
        return platform::net_helper::kFailed;
    }
}
