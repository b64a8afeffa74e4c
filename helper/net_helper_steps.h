#pragma once

// The helper's steps that need a network right: the ARP probe for the
// caller, the probe of an address before it is added, and adding it with
// its announcements. Each raises the one right it needs just around the
// call that needs it and clears it right after.

#include <chrono>
#include <vector>

#include "helper/net_helper_call.h"
#include "helper/net_helper_request.h"
#include "platform/arp_packet.h"
#include "platform/ipv4_interfaces.h"

namespace nethelper {

struct ProbeAnswers {
    StepResult result;
    std::vector<platform::MacAddress> answers;
};

// The probe the caller asked for. Only CAP_NET_RAW may be permitted.
ProbeAnswers ProbeForCaller(const Request& request, const platform::Ipv4Link& link);

// The probe of an address to take (RFC 5227: sender address 0.0.0.0; a
// station that uses the address, or probes for it too, answers): requests
// at 0, 1/3 and 2/3 of a second, then listening half a second after the
// last. Passed when no station answered; refused with kAddressInUse when
// one did.
StepResult ProbeBeforeAdd(const platform::Ipv4Link& link, Ipv4 address);

// How long an added address lasts until KeepAddress makes it last: the
// kernel itself deletes one whose call ended (its caller may kill it)
// before it was judged and kept.
inline constexpr std::chrono::seconds kTrialLifetime{10};
// KeepAddress keeps an address only this soon after its add, well before
// the kernel may have deleted it (a stopped call): later it is taken back.
inline constexpr std::chrono::seconds kKeepWithin{5};

// Adds the address (prefix 24, with its broadcast address) to the adapter,
// for kTrialLifetime. Both rights stay permitted when it was added (it may
// be taken back, and is announced); none otherwise.
StepResult AddAddress(const platform::Ipv4Link& link, Ipv4 address);

// Makes the address added at `added` (the time just before its add) last,
// within kKeepWithin of its add; else takes it back, refused as
// TimedOut. Both rights stay permitted when it was kept; none otherwise.
StepResult KeepAddress(const platform::Ipv4Link& link, Ipv4 address, std::chrono::steady_clock::time_point added);

// A step's refusal.
StepResult Refused(const Refusal& refusal);

// Takes an added address off the adapter again; `why`, the refusal that
// takes it back, with a note saying whether it went. Every right is cleared
// afterwards.
StepResult TakeBack(const platform::Ipv4Link& link, Ipv4 address, StepResult why);

// Announces an added address twice (RFC 5227), half a second apart, so
// that the neighbours' caches follow. Only CAP_NET_ADMIN stays permitted
// afterwards (the address may still be taken back); a note says when it
// was not announced.
StepResult Announce(const platform::Ipv4Link& link, Ipv4 address);

}  // namespace nethelper
