#pragma once

// SIGINT and SIGTERM as a stop request, for a program without an event loop
// (rigset-cli): the handler only writes the signal's number into a pipe
// (async-signal-safe); a thread of its own waits on the pipe and requests
// the stop, so that every wait on the stop's tokens ends at once.
//
// A reader of the program's output that goes away stops it the same way:
// SIGPIPE (a write to the closed pipe, which then fails with EPIPE instead
// of ending the process), and, before anything is written, the watched
// output descriptor's hang-up as poll() reports it.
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
    // `watched_output`: a descriptor whose reader going away stops too (-1:
    // none); a file or a terminal never does.
    explicit StopOnSignals(StopSource source, int watched_output = -1);
    // Gives the signals their earlier handling back and ends the watch.
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    // The number of the first signal caught (SIGPIPE for the watched
    // output's reader gone); 0 while none was.
    int Caught() const { return caught_.load(); }

private:
    void Watch();

    StopSource source_;
    std::atomic<int> caught_{0};
    int read_end_ = -1;
    int write_end_ = -1;
    int watched_output_ = -1;
    bool installed_[3] = {false, false, false};
    struct sigaction previous_[3] = {};
    std::thread watch_;
};

}  // namespace platform
