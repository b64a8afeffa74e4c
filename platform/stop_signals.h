#pragma once

// SIGINT and SIGTERM as a stop request, for a program without an event loop
// (rigset-cli): the handler only writes the signal's number into a pipe
// (async-signal-safe); a thread of its own waits on the pipe and requests
// the stop, so that every wait on the stop's tokens ends at once.
//
// A signal that the program's starter set to be ignored (SIGINT of a job
// that a shell without job control starts in the background, `trap '' INT`)
// stays ignored.

#include <atomic>
#include <csignal>
#include <thread>

#include "platform/stop.h"

namespace platform {

class StopOnSignals {
public:
    // Catches the signals from here on. Make at most one, in main, once the
    // process's rights are what they stay (the watch is a thread).
    explicit StopOnSignals(StopSource source);
    // Gives the signals their earlier handling back and ends the watch.
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    // The number of the first signal caught; 0 while none was.
    int Caught() const { return caught_.load(); }

private:
    void Watch();

    StopSource source_;
    std::atomic<int> caught_{0};
    int read_end_ = -1;
    int write_end_ = -1;
    bool installed_[2] = {false, false};
    struct sigaction previous_[2] = {};
    std::thread watch_;
};

}  // namespace platform
