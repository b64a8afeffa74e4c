// rigset-net-helper: the only part of rigset that holds network rights. It
// adds one IPv4 address (prefix 24) to a commissioning adapter, or sends the
// ARP probe for one address and reports the stations that answered; nothing
// else. It decides for itself whoever calls it (net_helper_protocol.h says
// what it accepts). Installed root:rigset 0750 with
// cap_net_admin,cap_net_raw+p: nothing is in effect from exec, and the one
// right a step needs is raised just around the call that needs it and
// cleared right after. Every call leaves a line in the system log before it
// answers, and an add or a probe one more before it acts; without a log
// nothing is added or probed, and an outcome the log does not take is said
// (and an add undone). A call ends within its deadline
// (net_helper::kCallDeadlineMs), its answer included, written after the
// lock is released; after an add the checks run once more and an address
// that would now be refused is taken back, and until then it lasts only
// seconds. Request, answer and exit statuses: platform/net_helper_protocol.h
// and helper/net_helper_request.h.
//
// This file is the helper's boundary: each step below is one call, in this
// order, and a step that does not pass ends the call.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "helper/net_helper_call.h"
#include "helper/net_helper_checks.h"
#include "helper/net_helper_lock.h"
#include "helper/net_helper_request.h"
#include "helper/net_helper_steps.h"
#include "platform/capabilities.h"
#include "platform/helper_process.h"
#include "platform/net_helper_protocol.h"

#ifndef RIGSET_NET_HELPER_CONFIG
#define RIGSET_NET_HELPER_CONFIG platform::net_helper::kConfigPath
#endif
// The tests' build also appends each log line to this file.
#ifndef RIGSET_NET_HELPER_LOG_COPY
#define RIGSET_NET_HELPER_LOG_COPY nullptr
#endif

namespace {

namespace nh = platform::net_helper;
using nethelper::Call;

constexpr unsigned kDescriptorsNeeded = 24;
// What a probe leaves of the call's time for its outcome and answer.
constexpr std::chrono::milliseconds kAfterProbe{500};

int Probe(Call& call, nethelper::Request request) {
    const nethelper::AdapterVerdict checked = nethelper::CheckProbeRequest(request);
    if (!checked.result.Passed()) return call.Stop(checked.result);
    // A probe is never left out of the log either.
    if (!call.Logging()) return call.Refuse(nethelper::NoLog());
    if (!call.Intend("probing (index " + std::to_string(checked.link.index) + ")"))
        return call.Refuse(nethelper::NoLog());
    // It listens no longer than the call may take.
    const auto left = call.Left() - kAfterProbe;
    if (left.count() <= 0) return call.Refuse(nethelper::TimedOut());
    request.timeout = std::min(request.timeout, left);
    const nethelper::ProbeAnswers probed = nethelper::ProbeForCaller(request, checked.link);
    if (!probed.result.Passed()) return call.Stop(probed.result);
    return call.Done(nh::ProbeAnswer(probed.answers), "probed: " + std::to_string(probed.answers.size()) + " answered");
}

int Add(Call& call, const nethelper::Request& request) {
    const nethelper::AdapterVerdict checked = nethelper::CheckAddRequest(request, RIGSET_NET_HELPER_CONFIG);
    call.Note(checked.result.note);
    if (!checked.result.Passed()) return call.Stop(checked.result);

    // An add is never left out of the log.
    if (!call.Logging()) return call.Refuse(nethelper::NoLog());

    const auto wait = std::min(call.Left(), std::chrono::milliseconds(nh::kLockWaitMs));
    nethelper::CallLock lock = nethelper::CallLock::Take(nh::kLockPath, wait);
    if (lock.outcome() == nethelper::CallLock::Outcome::kBusy) return call.Refuse(nethelper::Busy());
    call.Note(lock.why());
    if (lock.outcome() == nethelper::CallLock::Outcome::kUntrusted) return call.Refuse(nethelper::StartFailed());
    if (lock.outcome() != nethelper::CallLock::Outcome::kHeld) return call.Failed(lock.error());
    call.Hold(std::move(lock));

    const nethelper::StepResult probed = nethelper::ProbeBeforeAdd(checked.link, request.address);
    if (!probed.Passed()) return call.Stop(probed);

    const nethelper::AdapterVerdict again = nethelper::CheckAddAgain(request, checked.link, RIGSET_NET_HELPER_CONFIG);
    if (!again.result.Passed()) return call.Stop(again.result);

    const std::string index = "(index " + std::to_string(again.link.index) + ")";
    if (!call.Intend("adding " + index)) return call.Refuse(nethelper::NoLog());
    if (call.Left().count() == 0) return call.Refuse(nethelper::TimedOut());
    const auto added_at = std::chrono::steady_clock::now();
    const nethelper::StepResult added = nethelper::AddAddress(again.link, request.address);
    if (!added.Passed()) return call.Stop(added);

    // Whatever changed while the call was held before the add (its caller
    // may stop it) is judged now; an add that would be refused is undone.
    // Until it is kept, the address lasts only seconds: a caller that kills
    // its helper here leaves nothing for longer.
    const nethelper::AdapterVerdict after = nethelper::CheckAdded(request, again.link, RIGSET_NET_HELPER_CONFIG);
    if (!after.result.Passed()) return call.Stop(nethelper::TakeBack(again.link, request.address, after.result));
    const nethelper::StepResult kept = nethelper::KeepAddress(again.link, request.address, added_at);
    if (!kept.Passed()) return call.Stop(kept);
    // Should the kernel have added it anew (it was gone after a stop), what
    // changed meanwhile is judged too.
    const nethelper::AdapterVerdict last = nethelper::CheckAdded(request, again.link, RIGSET_NET_HELPER_CONFIG);
    if (!last.result.Passed()) return call.Stop(nethelper::TakeBack(again.link, request.address, last.result));

    call.Note(nethelper::Announce(again.link, request.address).note);
    // An add whose outcome the log did not take is not left behind.
    if (!call.Record("added " + index))
        return call.Stop(nethelper::TakeBack(again.link, request.address, nethelper::Refused(nethelper::NoLog())));
    (void)platform::KeepOnlyNetRights({});
    return call.Answer(nh::AddedAnswer());
}

int Serve(int argc, char** argv) {
    const bool prepared = platform::PrepareHelperProcess(nh::kProgramName);
    Call call(argc, argv, RIGSET_NET_HELPER_LOG_COPY);
    if (!prepared) return call.Refuse(nethelper::StartFailed());
    // Nothing is in effect from here until a step raises its right.
    if (!platform::KeepOnlyNetRights({platform::NetRight::kAdmin, platform::NetRight::kRaw}))
        return call.Refuse(nethelper::RightUnavailable());
    const platform::NetHelperUser user = platform::CurrentNetHelperUser();
    if (auto refused = nethelper::CheckCaller(user, platform::OwnProgramGroup())) return call.Refuse(*refused);
    // A call needs a handful of descriptors at once (the log, the lock,
    // netlink and packet sockets, the administrator's file and its folders):
    // too few are told as such before anything is done.
    if (!platform::EnoughDescriptors(kDescriptorsNeeded)) return call.Failed(EMFILE);

    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const auto parsed = nethelper::ParseRequest(arguments);
    if (const auto* refused = std::get_if<nethelper::Refusal>(&parsed)) return call.Refuse(*refused);
    const auto& request = std::get<nethelper::Request>(parsed);
    if (request.command == nethelper::Command::kArpProbe) {
        // The probe needs only the raw right; the other goes.
        if (!platform::KeepOnlyNetRights({platform::NetRight::kRaw})) return call.Refuse(nethelper::RightUnavailable());
        return Probe(call, request);
    }
    return Add(call, request);
}

// Before libnl's constructors read NLDBG and NLCB (and print on them), the
// helper starts afresh with no environment, as rigset and rigset-cli start
// it: the program's .preinit_array runs before every library's constructor.
void RestartBeforeLibraries(int /*argc*/, char** argv, char** envp) {
    (void)platform::RestartWithoutEnvironment(argv, envp);
}

}  // namespace

__attribute__((section(".preinit_array"),
               used)) static void (*const kRestartBeforeLibraries)(int, char**, char**) = RestartBeforeLibraries;

int main(int argc, char** argv, char** envp) {
    // Should the early restart not have run or failed: nothing is done.
    if (!platform::RestartWithoutEnvironment(argv, envp)) return nh::kStartFailed;
    try {
        return Serve(argc, argv);
    } catch (...) {
        // Out of memory: nothing was done, nothing is said on standard output.
        (void)platform::KeepOnlyNetRights({});
        return nh::kFailed;
    }
}
