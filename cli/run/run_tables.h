#pragma once

// What one run of rigset-cli holds for itself: the adapters as it read them
// (the secondary addresses it adds go into them), the table of who answered
// its search where (the discovery commands are acknowledged into it), the
// turns for adding a secondary address and for reading a device log, and
// the stations heard at addresses that several answer for.
// Nothing of it is shared with another run in the same process.

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "discovery/adapter_table.h"
#include "discovery/device_table.h"
#include "platform/arp_packet.h"
#include "platform/stop.h"

namespace cli {

// One device at a time: a secondary address is added once (the devices of
// one network share it, and the second finds it added), and a device log is
// read into the one file of the state folder. A device waits for its turn
// only as long as its own stop allows (its time limit, an interrupt).
class Turn {
public:
    // True when the turn is the caller's (Give it back); false when the stop
    // came first.
    bool Take(const platform::StopToken& stop) {
        std::unique_lock lock(mutex_);
        if (!platform::Wait(changed_, lock, stop, [this] { return !taken_; })) return false;
        taken_ = true;
        return true;
    }
    void Give() {
        {
            std::lock_guard lock(mutex_);
            taken_ = false;
        }
        changed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool taken_ = false;
};

// A turn taken, given back at the end of the scope.
class TurnHeld {
public:
    explicit TurnHeld(Turn& turn) : turn_(turn) {}
    ~TurnHeld() { turn_.Give(); }
    TurnHeld(const TurnHeld&) = delete;
    TurnHeld& operator=(const TurnHeld&) = delete;

private:
    Turn& turn_;
};

// The stations that answered the ARP probe for an address that several
// answer for, as the devices' checks heard them side by side: the run says
// once, at its end, those it does not name.
class StationsHeard {
public:
    void Add(platform::Ipv4 address, const std::vector<platform::MacAddress>& stations) {
        std::lock_guard lock(mutex_);
        std::vector<platform::MacAddress>& there = heard_[address];
        for (const platform::MacAddress& mac : stations) {
            if (std::find(there.begin(), there.end(), mac) == there.end()) there.push_back(mac);
        }
    }
    // By address, each station once, in the order first heard.
    std::map<platform::Ipv4, std::vector<platform::MacAddress>> All() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }

private:
    mutable std::mutex mutex_;
    std::map<platform::Ipv4, std::vector<platform::MacAddress>> heard_;
};

struct RunTables {
    hostnet::AdapterTable adapters;
    ssdp::DeviceTable devices{ssdp::DeviceTable::NoLimit{}};
    Turn address_turn;
    Turn log_turn;
    StationsHeard stations;
};

}  // namespace cli
