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
//   20 busy (the lock was not had in time), 21 a kind of adapter not taken.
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
// offers (platform::IsOfferedAdapter), no port of a bridge or bond, with
// carrier, holding an IPv4 address. The interface, or the refusal.
std::variant<platform::Ipv4Link, Refusal> CheckAdapter(const Request& request,
                                                       const std::vector<platform::Ipv4Link>& links);

// The kernel's route lookups for every address of the /24 of `address`
// (.0 to .255, in order).
std::vector<platform::RouteLookup> LookUpNetwork(Ipv4 address);

// An address to add is free on this machine: no interface holds it, its /24
// overlaps no network of an interface's address, and the kernel would send
// the traffic of each of its addresses (`lookups`, LookUpNetwork) by the
// main table's default route or finds no route for it: no policy rule, no
// route of another table, no prohibit, unreachable or blackhole carries it.
// Else the refusal.
std::optional<Refusal> CheckAddressFree(Ipv4 address, const std::vector<platform::Ipv4Link>& links,
                                        const std::vector<platform::RouteLookup>& lookups);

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

// The refusal written by a helper that cannot set itself up.
Refusal StartFailed();

}  // namespace nethelper
