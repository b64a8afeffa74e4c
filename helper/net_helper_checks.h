#pragma once

// The helper's checks of a request against the system as it is now: the
// adapters, the kernel's routes and the administrator's file, read afresh on
// every call of these functions. The judging itself is in
// net_helper_request.h.

#include "helper/net_helper_call.h"
#include "helper/net_helper_request.h"
#include "platform/ipv4_interfaces.h"

namespace nethelper {

struct AdapterVerdict {
    StepResult result;
    platform::Ipv4Link link;  // the adapter, when the checks passed
};

// A probe request: the adapter.
AdapterVerdict CheckProbeRequest(const Request& request);

// An add request: the adapter, the address free, the network not reached,
// private or allowed in the file at `config` (its note goes into the result).
AdapterVerdict CheckAddRequest(const Request& request, const char* config);

// The same checks after the probe, and the adapter still the one `before`
// was, with every address it held.
AdapterVerdict CheckAddAgain(const Request& request, const platform::Ipv4Link& before, const char* config);

// The same checks once the address is on the adapter `before` named, the
// address and its own routes not counted: whatever changed while the call
// was held between its last check and the add (a caller may stop its own
// helper there) is judged as it is now.
AdapterVerdict CheckAdded(const Request& request, const platform::Ipv4Link& before, const char* config);

}  // namespace nethelper
