#pragma once

// A program started for a test, with fork and exec.
//
// Not QProcess: Qt starts its children with vfork semantics, and the child
// then runs in our memory until it has loaded the program. ThreadSanitizer's
// hooks that run in that child change the state it keeps for the thread that
// started it, so it lost track of that thread's locks and reported its later
// locked accesses as races. A plain fork is a hand-off it knows.
//
//   test_bus::ChildProcess daemon;
//   daemon.Start({"dbus-daemon", "--print-address", ...}, /*capture_output=*/true, &error);
//   std::string line;
//   daemon.ReadLine(&line, std::chrono::seconds(10));

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_bus {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // Stop()
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts arguments[0] (looked up on PATH) with the rest as its arguments.
    // Its standard output comes to ReadLine when capture_output is set, else
    // it is ours; its standard error is ours. With own_group it leads a
    // process group of its own, which Stop ends whole (a script and the
    // daemons it started), and it is killed when the thread that started it
    // ends (the test program crashing).
    bool Start(const std::vector<std::string>& arguments, bool capture_output, std::string* error,
               bool own_group = false);
    bool Running();
    // One line of its output, without the line end; false when none came in
    // time or the output ended.
    bool ReadLine(std::string* line, std::chrono::milliseconds limit);
    // Sends a signal while it runs (SIGSTOP, SIGCONT).
    void Signal(int signal);
    // SIGTERM, then SIGKILL when it has not ended within three seconds.
    void Stop();

private:
    bool Reap(int options);

    pid_t pid_ = -1;
    bool own_group_ = false;
    int output_ = -1;
    std::string buffered_;
};

}  // namespace test_bus
