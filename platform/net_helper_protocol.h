#pragma once

// What the network helper (helper/, the program rigset-net-helper) and the
// program that runs it say to each other. The only two steps that need
// network rights (adding an address, the ARP probe) run in the helper; the
// window program and the command-line program hold no rights and ask it.
//
// Request: the helper's arguments, each a plain text, no option letters:
//   add   <adapter> <a.b.c.d>/24
//   probe <adapter> <source a.b.c.d> <target a.b.c.d> <timeout ms> first|all
// <adapter> is an interface index (decimal digits) or an interface name.
// `first` ends the probe at the first answer; `all` listens for the whole
// window and reports every station that answered.
//
// Answer: lines on standard output, each ending in "\n", nothing else:
//   "added"                                   the address was added
//   "answers N" then N lines "mac XX:XX:XX:XX:XX:XX"
//                                             the probe ran; N = 0: no answer
//   "error E"                                 exit status kFailed: the kernel
//                                             refused with error number E
// A refusal writes nothing there; its fixed message goes to standard error.
//
// The helper decides for itself, whoever calls it: it adds an address only
// on a commissioning adapter (up, with carrier, broadcast-capable Ethernet,
// of a kind the main window offers, no port of a bridge or bond, holding an
// IPv4 address already), only an address no interface holds in a /24 that
// no interface is on and that no rule or table the kernel may use for any
// traffic reaches (a default route counting only through a rule that
// selects the network by its destination), only a private (RFC
// 1918) one unless the administrator allowed its network in kConfigPath, and
// only after its own probe (RFC 5227) heard no station on it. Calls run one
// at a time on the machine: checks, probe, the same checks again and the add
// are one step under a lock (kLockPath), within a deadline over the whole
// call, answer included; after the add the checks run once more, and an
// address that would now be refused is taken back (only it, never another
// address of its network). The address lasts only seconds until those
// checks pass. An add or a probe is never done without its line in the
// system log, nor answered as done without its outcome's line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arp_packet.h"

namespace platform::net_helper {

inline constexpr const char* kProgramName = "rigset-net-helper";

// The helper's exit statuses, one per class of outcome.
enum Status : int {
    kDone = 0,             // the step ran; the answer is on standard output
    kFailed = 1,           // the kernel refused the step: "error E" on standard output
    kUsage = 2,            // no, an unknown or a misplaced command; too many or too few arguments
    kMalformed = 3,        // an argument that is too long or not of its form
    kBadAddress = 4,       // zero, loopback, multicast, broadcast, reserved or network address
    kBadPrefix = 5,        // another prefix than 24
    kBadTimeout = 6,       // a probe time-out outside 1 .. kMaxProbeTimeoutMs
    kBadSource = 7,        // a probe's sender address that is neither 0.0.0.0 nor the adapter's own
    kUnknownAdapter = 8,   // no interface of that index or name
    kUnusableAdapter = 9,  // the adapter is down, or is the loopback interface
    kNotPermitted = 10,    // the caller is neither root nor in the group that owns the helper
    kStartFailed = 11,     // the helper could not set itself up safely
    // Refusals of an add request, each with the one message RefusalMessage
    // gives.
    kNotEthernet = 12,       // not broadcast-capable Ethernet, or point-to-point
    kNoIpv4OnAdapter = 13,   // the adapter holds no IPv4 address
    kAddressHeld = 14,       // an interface of this machine holds the address
    kNetworkOnLink = 15,     // the /24 overlaps a network an interface is on
    kNetworkRouted = 16,     // a route more specific than the default reaches the /24
    kPublicNetwork = 17,     // not private, and not allowed in kConfigPath
    kAddressInUse = 18,      // a station answered the probe for the address
    kRightUnavailable = 19,  // the network right could not be raised or cleared
    kBusy = 20,              // another call held the helper's lock for longer than kLockWait
    kAdapterKind = 21,       // a port of a bridge or bond, or a kind of interface not offered (or on one)
    kNoLog = 22,             // the log took no line before the act (none done) or not its outcome (add undone)
    kTimedOut = 23,          // the call did not end within kCallDeadlineMs; nothing was added
};

// How long a call waits for the lock that makes the helper's calls on this
// machine run one after another, before it is refused as kBusy.
inline constexpr int kLockWaitMs = 10000;

// The longest a call of the helper takes, whatever it waits on (the lock,
// the system log, the probe): below the client's own wait, so that the
// caller hears why. Past it nothing more is added.
inline constexpr int kCallDeadlineMs = 20000;

// The lock itself: a file the package makes, root's, in a folder only root
// may write, readable by root and the helper's group only. It is not the
// program file, so that a call of the old program and one of the new take
// the same lock while a package upgrade replaces the helper.
inline constexpr const char* kLockPath = "/var/lib/rigset/net-helper.lock";

// The fixed message of a refusal that has only one (the add request's, the
// caller's and the set-up's), as the helper writes it; nullptr for others.
const char* RefusalMessage(Status status);

// The administrator's list of public networks the helper may add addresses
// in: one network in CIDR form a line, '#' starts a comment. Read only when
// it is a regular file owned by root that no one else may write.
inline constexpr const char* kConfigPath = "/etc/rigset/net-helper.conf";

// The client reports a refusal that has no error number of its own
// (kNotEthernet and up) as kRefusedErrorBase + the status: outside every
// error number, so callers tell them apart.
inline constexpr int kRefusedErrorBase = 10000;
// The status of such an error; 0 for any other value.
int RefusalOfError(int error);

// The group the package gives the helper; the helper itself trusts the group
// that owns its file, whatever its name.
inline constexpr const char* kGroupName = "rigset";
inline constexpr int kPrefixLength = 24;
inline constexpr int kMaxProbeTimeoutMs = 30000;
// The most stations one probe reports; later ones are dropped.
inline constexpr std::size_t kMaxAnswers = 32;
// The longest answer a client reads; a longer one is malformed.
inline constexpr std::size_t kMaxAnswerBytes = 64 + kMaxAnswers * 32;
// The longest single argument the helper reads.
inline constexpr std::size_t kMaxArgumentLength = 64;

// Answers as the helper writes them.
std::string AddedAnswer();
std::string ProbeAnswer(const std::vector<MacAddress>& answers);
std::string ErrorAnswer(int error);

// The client's reading of an answer: exactly one of the forms above, every
// line ending in "\n", nothing before, between or after.
struct ParsedAnswer {
    enum class Kind { kAdded, kAnswers, kError };
    Kind kind = Kind::kError;
    std::vector<MacAddress> answers;
    int error = 0;  // kError: 1 .. 4095
};
bool ParseAnswer(std::string_view text, ParsedAnswer& answer);

}  // namespace platform::net_helper
