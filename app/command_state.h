#pragma once

// The main window's command state, shared by the user-interface handlers
// and the command thread. A change wakes the command thread, which waits on
// it instead of polling.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/stop.h"

class CommandStateCell {
public:
    enum : int { kIdle = 0, kBusy = 1, kSearch = 2, kBlink = 3, kApply = 4, kReset = 5 };

    int Load() const;
    void Store(int state);
    // Sets `desired` only while the state is `expected`: a request that a
    // handler made meanwhile is never overwritten.
    bool CompareExchange(int expected, int desired);
    // Waits while the state equals `state`, at most `limit` (none when
    // zero), or until a stop; returns the state then.
    int WaitWhile(platform::StopToken stop, int state, std::chrono::milliseconds limit = std::chrono::milliseconds(0));

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int state_ = kIdle;
};

// The process-wide command state.
CommandStateCell& CommandState();
