#include "helper/net_helper_steps.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/arp_probe.h"
#include "platform/capabilities.h"
#include "platform/netlink_address.h"
#include "platform/packet_socket.h"

namespace nethelper {

namespace nh = platform::net_helper;

namespace {

using std::chrono::milliseconds;

// The probe before an add: three requests a third of this apart...
constexpr milliseconds kAddProbeWindow{1000};
constexpr int kAddProbes = 3;
// ...and this long listening after the last (RFC 5227 waits longer; a
// station on the segment answers within a few milliseconds).
constexpr milliseconds kListenAfterLastProbe{500};
constexpr int kAnnouncements = 2;
constexpr milliseconds kAnnounceInterval{500};

StepResult StepRefused(const Refusal& refusal, std::string note = {}) {
    StepResult result;
    result.refusal = refusal;
    result.note = std::move(note);
    return result;
}

StepResult StepFailed(int error) {
    StepResult result;
    result.error = error;
    return result;
}

// Opens the packet socket for ARP about `about` with CAP_NET_RAW in effect
// only for that step, then keeps in the permitted set only `keep`. A right
// that could not be raised or cleared is a refusal (the socket is closed
// then).
StepResult OpenProbeSocket(platform::PacketSocket& socket, int index, platform::Ipv4 about,
                           std::initializer_list<platform::NetRight> keep) {
    if (!platform::RaiseNetRight(platform::NetRight::kRaw)) {
        (void)platform::KeepOnlyNetRights({});
        return StepRefused(RightUnavailable());
    }
    const int error = socket.OpenArp(index, about);
    if (!platform::KeepOnlyNetRights(keep)) {
        socket.Close();
        return StepRefused(RightUnavailable());
    }
    return error == 0 ? StepResult{} : StepFailed(error);
}

}  // namespace

ProbeAnswers ProbeForCaller(const Request& request, const platform::Ipv4Link& link) {
    ProbeAnswers out;
    platform::PacketSocket socket;
    out.result = OpenProbeSocket(socket, link.index, request.address, {});
    if (!out.result.Passed()) return out;
    platform::ArpProbeRequest probe;
    probe.interface_index = link.index;
    probe.source = request.source;
    probe.target = request.address;
    probe.timeout = request.timeout;
    probe.all_answers = request.all_answers;
    platform::ArpProbeResult heard = platform::SendArpProbe(socket, probe);
    if (heard.code != platform::kArpAnswered && heard.code != platform::kArpNoAnswer) {
        out.result = StepFailed(heard.code);
        return out;
    }
    out.answers = std::move(heard.answers);
    return out;
}

StepResult ProbeBeforeAdd(const platform::Ipv4Link& link, Ipv4 address) {
    platform::PacketSocket socket;
    // Both rights stay permitted: the add and its announcements follow.
    StepResult opened =
        OpenProbeSocket(socket, link.index, address, {platform::NetRight::kAdmin, platform::NetRight::kRaw});
    if (!opened.Passed()) return opened;
    platform::ArpProbeRequest probe;
    probe.interface_index = link.index;
    probe.source = 0;
    probe.target = address;
    probe.timeout = kAddProbeWindow;
    probe.max_requests = kAddProbes;
    probe.listen_after_last = kListenAfterLastProbe;
    const platform::ArpProbeResult heard = platform::SendArpProbe(socket, probe);
    if (heard.code == platform::kArpAnswered)
        return StepRefused(Refusal{nh::kAddressInUse, nh::RefusalMessage(nh::kAddressInUse)});
    if (heard.code != platform::kArpNoAnswer) return StepFailed(heard.code);
    return {};
}

StepResult AddAddress(const platform::Ipv4Link& link, Ipv4 address) {
    if (!platform::RaiseNetRight(platform::NetRight::kAdmin)) {
        (void)platform::KeepOnlyNetRights({});
        return StepRefused(RightUnavailable(), "nothing was added");
    }
    const int error = platform::AddIpv4Address(link.index, address, nh::kPrefixLength,
                                               static_cast<std::uint32_t>(kTrialLifetime.count()));
    // Both stay permitted: the address may have to be taken back, and it is
    // announced.
    if (!platform::KeepOnlyNetRights({platform::NetRight::kAdmin, platform::NetRight::kRaw})) {
        if (error == 0) (void)TakeBack(link, address, StepResult{});
        (void)platform::KeepOnlyNetRights({});
        return StepRefused(RightUnavailable(), error == 0 ? "the address was added" : "nothing was added");
    }
    if (error != 0) {
        (void)platform::KeepOnlyNetRights({});
        return StepFailed(error);
    }
    return {};
}

StepResult KeepAddress(const platform::Ipv4Link& link, Ipv4 address, std::chrono::steady_clock::time_point added) {
    if (std::chrono::steady_clock::now() - added >= kKeepWithin) return TakeBack(link, address, Refused(TimedOut()));
    if (!platform::RaiseNetRight(platform::NetRight::kAdmin))
        return TakeBack(link, address, Refused(RightUnavailable()));
    const int error = platform::KeepIpv4Address(link.index, address, nh::kPrefixLength);
    if (!platform::KeepOnlyNetRights({platform::NetRight::kAdmin, platform::NetRight::kRaw}))
        return TakeBack(link, address, Refused(RightUnavailable()));
    if (error != 0) return TakeBack(link, address, StepFailed(error));
    return {};
}

StepResult TakeBack(const platform::Ipv4Link& link, Ipv4 address, StepResult why) {
    const bool raised = platform::RaiseNetRight(platform::NetRight::kAdmin);
    bool restored = true;
    // Only the helper's own: an address of the same network that someone
    // added meanwhile stays.
    const int error =
        raised ? platform::DeleteIpv4AddressAlone(link.index, link.name, address, nh::kPrefixLength, &restored) : EPERM;
    (void)platform::KeepOnlyNetRights({});
    std::string taken = error == 0 ? "the address was taken back"
                                   : "the address could not be taken back: " + platform::ErrorNumberText(error);
    if (!restored) taken += "; promote_secondaries of the adapter left on";
    why.note = why.note.empty() ? taken : why.note + "; " + taken;
    return why;
}

StepResult Refused(const Refusal& refusal) { return StepRefused(refusal); }

StepResult Announce(const platform::Ipv4Link& link, Ipv4 address) {
    platform::PacketSocket socket;
    StepResult result;
    if (OpenProbeSocket(socket, link.index, address, {platform::NetRight::kAdmin}).Passed()) {
        for (int i = 0; i < kAnnouncements; ++i) {
            if (i > 0) std::this_thread::sleep_for(kAnnounceInterval);
            if (const int sent = platform::SendArpAnnouncement(socket, address); sent != 0) {
                result.note = "not announced: " + platform::ErrorNumberText(sent);
                break;
            }
        }
    } else {
        (void)platform::KeepOnlyNetRights({platform::NetRight::kAdmin});
        result.note = "not announced";
    }
    return result;
}

}  // namespace nethelper
