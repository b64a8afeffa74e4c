#pragma once

// What one run of rigset-cli holds for itself: the adapters as it read them
// (the secondary addresses it adds go into them), the table of who answered
// its search where (the discovery commands are acknowledged into it), and
// the turns for adding a secondary address and for reading a device log.
// Nothing of it is shared with another run in the same process.

#include <condition_variable>
#include <mutex>

#include "discovery/adapter_table.h"
#include "discovery/device_table.h"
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

struct RunTables {
    hostnet::AdapterTable adapters;
    ssdp::DeviceTable devices{ssdp::DeviceTable::NoLimit{}};
    Turn address_turn;
    Turn log_turn;
};

}  // namespace cli
