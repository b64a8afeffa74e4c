#pragma once

// The client of the network helper (see net_helper_protocol.h): the window
// program and the command-line program add addresses and run ARP probes only
// through it, as root too, so there is one way these steps are done.
//
// The helper runs as a child process with an explicit argument list and an
// empty environment (never through a shell), its standard input on
// /dev/null. Its answer is read back within a time limit; a stop kills and
// reaps it at once. The child is made on the calling thread, so it works in
// that thread's network namespace. Who may run it: net_helper_access.h.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/arp_probe.h"
#include "platform/stop.h"
#include "platform/udp_socket.h"

namespace platform {

// Where the helper is: the path set with SetNetHelperPath when there is one;
// else beside an installed program, <dir of the program>/../libexec/rigset/;
// else in the build tree the program was built in (the nearest folder above
// the program that holds CMakeCache.txt), <build dir>/helper/. Empty when
// none of these holds a regular file of that name.
std::filesystem::path NetHelperPath();
// Tests point the client at the helper of their build tree, or at a stand-in;
// an empty path returns to the search above.
void SetNetHelperPath(std::filesystem::path path);
// The search above for a program at `program`.
std::filesystem::path NetHelperPathBeside(const std::filesystem::path& program);

// One run of the helper with the given arguments (without the program name).
struct NetHelperRun {
    // 0 when the helper ran and ended by itself; else why not: ENOENT no
    // helper, ETIMEDOUT it took longer than the limit, ECANCELED a stop,
    // EPROTO its answer was too long, or the error of starting or reading it.
    int error = 0;
    int status = -1;     // its exit status; -1 when a signal ended it
    std::string output;  // standard output, at most net_helper::kMaxAnswerBytes
    std::string errors;  // standard error, the first few hundred bytes
};
NetHelperRun RunNetHelper(const std::vector<std::string>& arguments, std::chrono::milliseconds limit,
                          StopToken stop = {});

// Adds address/24 with its broadcast address to the interface. 0 done; else
// an error number: the kernel's (EEXIST, ...), EPERM when the helper refuses
// the caller, EACCES when the caller may not execute it, ENODEV / ENETDOWN
// for an unknown / unusable adapter, EINVAL for a refused address, ECANCELED
// on a stop, ETIMEDOUT, EPROTO for an answer that is not of the helper's
// form, ENOENT without a helper; net_helper::kRefusedErrorBase + the status
// for the helper's refusals of the address or the adapter and for a right it
// could not raise (net_helper_protocol.h). The helper probes the address
// itself before it adds it, so this takes about a second.
int NetHelperAddAddress(int interface_index, Ipv4 address, StopToken stop = {});

// The ARP probe of arp_probe.h through the helper: kArpAnswered with the
// stations that answered, kArpNoAnswer, or an error number as above.
ArpProbeResult NetHelperArpProbe(const ArpProbeRequest& request, StopToken stop = {});

}  // namespace platform
