#pragma once

// What the program needs of a zone-based host firewall (firewalld): which
// zone an interface belongs to, and whether a port is open in that zone's
// runtime configuration. The D-Bus client lives in platform/dbus.

#include <optional>
#include <string>

#include "platform/stop.h"

namespace platform {

// Why the last call to the firewall manager failed.
enum class FirewallCallError {
    kNone,
    kNotAuthorized,  // the system's policy refused the caller (no password given, or a wrong one)
    kNoReply,        // no answer within the call's time
    kOther,          // any other error, or no connection
};

class FirewallZones {
public:
    virtual ~FirewallZones() = default;

    // True when the firewall manager runs and can be asked.
    virtual bool Available() = 0;
    // The zone of the interface, or the default zone when the interface is in
    // none (or no interface is given); nullopt when the firewall cannot tell.
    virtual std::optional<std::string> ZoneOfInterface(const std::string& interface_name) = 0;
    // Whether "port/protocol" is open in the zone; nullopt on failure.
    virtual std::optional<bool> QueryPort(const std::string& zone, const std::string& port,
                                          const std::string& protocol) = 0;
    // Opens "port/protocol" in the zone (runtime only); false on failure.
    virtual bool AddPort(const std::string& zone, const std::string& port, const std::string& protocol) = 0;

    // Why the last call failed (kNone after one that succeeded).
    virtual FirewallCallError LastError() const { return FirewallCallError::kNone; }
    // Whether the named service (a definition the package ships) is enabled
    // in the zone; nullopt on failure or where the firewall has no services.
    virtual std::optional<bool> QueryService(const std::string& zone, const std::string& service) {
        (void)zone;
        (void)service;
        return std::nullopt;
    }

    // A call that waits for the firewall manager ends at once, as failed, when
    // this token is stopped (the caller's thread is being stopped).
    virtual void SetStopToken(platform::StopToken stop) { (void)stop; }
};

}  // namespace platform
