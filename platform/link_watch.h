#pragma once

// Waiting for the kernel to announce a change of the links or of their IPv4
// addresses (an adapter added or removed, a link going up or down, an address
// added or removed: NetworkManager, DHCP, the user's own `ip`), in the
// network namespace of the thread that makes the watch. What changed is not
// told: the caller reads the adapters again.

#include <chrono>

#include "platform/socket_control.h"
#include "platform/stop.h"

namespace platform {

class LinkWatch {
public:
    // Subscribes to the kernel's link and IPv4 address announcements. Where
    // the kernel refuses (Error() not 0), the waits below end every
    // `fallback_period` instead, so that the caller reads the adapters again
    // as often.
    explicit LinkWatch(std::chrono::milliseconds fallback_period = std::chrono::milliseconds(2000));
    ~LinkWatch();
    LinkWatch(const LinkWatch&) = delete;
    LinkWatch& operator=(const LinkWatch&) = delete;

    // 0, or the error number of the subscription.
    int Error() const { return error_; }

    // Waits for a change. Once one is announced it waits on until no other
    // came for `settle` (at most ten times `settle` in all), so that a burst
    // (an address removed and added again, a link and its addresses) is one
    // change. True for a change, or for
    // announcements the kernel had to drop; false once the stop is requested.
    bool WaitForChange(const StopToken& stop, std::chrono::milliseconds settle = std::chrono::milliseconds(100));

private:
    // Reads every queued announcement; true when there was any (or some were
    // dropped).
    bool Drain();

    int fd_ = -1;
    int error_ = 0;
    std::chrono::milliseconds fallback_period_;
    WakeEvent wake_;
};

}  // namespace platform
