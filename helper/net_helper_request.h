#pragma once

// The network helper's reading of its request and the checks it makes
// before it acts. Plain functions on plain values, so that tests and the
// fuzz target call them without rights; main.cpp does the steps.
//
// The request's form and the exit statuses, one per class of refusal, are
// in platform/net_helper_protocol.h (net_helper::Status):
//   0 done, 1 the kernel refused (error number on standard output),
//   2 usage, 3 malformed text, 4 refused address, 5 another prefix than 24,
//   6 probe time-out out of bounds, 7 a probe's sender address the adapter
//   does not hold, 8 unknown adapter, 9 adapter down or loopback,
//   10 caller neither root nor in the helper's group, 11 set-up failed,
//   12 .. 19 the add request's refusals of the adapter and the address,
//   20 busy (the lock was not had in time), 21 a kind of adapter not taken,
//   22 no system log to record an add or a probe, or its outcome, 23 the
//   call's deadline passed.
// Every refusal has a fixed message, written to standard error with a
// newline.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ipv4_interfaces.h"
#include "platform/net_helper_access.h"
#include "platform/net_helper_protocol.h"
#include "platform/route_lookup.h"

namespace nethelper {

using platform::Ipv4;

struct Refusal {
    int status = platform::net_helper::kUsage;
    const char* message = "";
};

enum class Command { kAddAddress, kArpProbe };

struct Request {
    Command command = Command::kAddAddress;
    // The adapter: by index when the argument was all digits, else by name.
    std::optional<int> adapter_index;
    std::string adapter_name;
    Ipv4 address = 0;  // add: the address; probe: the target
    Ipv4 source = 0;   // probe: the sender address, 0 for none
    std::chrono::milliseconds timeout{0};
    bool all_answers = false;
};

// Reads the arguments after the program's name. Only the form and the
// values themselves are judged here, not the system.
std::variant<Request, Refusal> ParseRequest(const std::vector<std::string_view>& arguments);

// The adapter the request names, judged against the system's interfaces:
// known, up, not loopback; for a probe, a sender address the adapter holds
// (or 0.0.0.0); for an add request, a commissioning adapter:
// broadcast-capable Ethernet, not point-to-point, of a kind the main window
// offers (platform::IsOfferedAdapter; a VLAN only on such a kind, down to
// the bottom), no port of a bridge or bond, with
// carrier, holding an IPv4 address. The interface, or the refusal.
std::variant<platform::Ipv4Link, Refusal> CheckAdapter(const Request& request,
                                                       const std::vector<platform::Ipv4Link>& links);

// An address the helper has just added: the interface and the address.
struct OwnAddress {
    int index = 0;
    Ipv4 address = 0;
};

// The /24 of `address` is reached by no rule and no table the kernel may
// use for any traffic: no policy rule whose destination may hold some of its
// addresses refuses them (unreachable, prohibit, blackhole), and no table
// such a rule can send traffic to holds a route for some of them other than
// a default route (rules of any user, mark, interface or type of service,
// `not` rules and `suppress_prefixlength` as the kernel applies it; a VRF
// rule reaches every table). A rule that selects some of the network by its
// destination (any prefix length but 0, not inverted) reaches it through
// whatever its table holds, a default route included; through rules without
// a destination (a full-tunnel VPN's) a network reached only by default
// routes, of any table, is free. `own`: an address just added, whose own
// routes do not count. Else the refusal.
std::optional<Refusal> CheckNetworkUnreached(Ipv4 address, const platform::Ipv4Routing& routing,
                                             const OwnAddress* own = nullptr);

// An address to add is free on this machine: no interface holds it, its /24
// overlaps no network of an interface's address, and CheckNetworkUnreached.
// `own`: an address just added, which is not counted. Else the refusal.
std::optional<Refusal> CheckAddressFree(Ipv4 address, const std::vector<platform::Ipv4Link>& links,
                                        const platform::Ipv4Routing& routing, const OwnAddress* own = nullptr);

// The adapter as the second look after the probe found it (`now`) is the one
// the first look found (`before`): the same interface, still holding every
// address it held. Else the refusal.
std::optional<Refusal> CheckAdapterUnchanged(const platform::Ipv4Link& before, const platform::Ipv4Link& now);

// A network in CIDR form.
struct Network {
    Ipv4 address = 0;  // network byte order, host bits clear
    int prefix_length = 0;
};
// A private address (10/8, 172.16/12, 192.168/16), or one whose whole /24
// lies inside a network the administrator allowed; else the refusal.
std::optional<Refusal> CheckPrivateOrAllowed(Ipv4 address, const std::vector<Network>& allowed);

// Root, or a member of the group that owns the helper's file (none known:
// root only); else the refusal.
std::optional<Refusal> CheckCaller(const platform::NetHelperUser& user, std::optional<std::uint32_t> helper_group);

// The refusal of a right that could not be raised or cleared.
Refusal RightUnavailable();

// The refusal of a call that did not get the helper's lock in time.
Refusal Busy();

// The refusal of an add when the system log cannot record it.
Refusal NoLog();

// The refusal of a call that passed its deadline before it added anything.
Refusal TimedOut();

// The refusal written by a helper that cannot set itself up.
Refusal StartFailed();

}  // namespace nethelper
