#pragma once

// One call of the network helper as it reaches the caller and the system
// log: its refusal, failure or answer, each logged before it is written, so
// that nothing the caller does to its descriptors (a closed pipe, a file
// size limit) leaves an act without its line. A write of the answer that
// fails is logged too. The call has one deadline over all it does
// (platform::net_helper::kCallDeadlineMs from its start): no log line and
// no answer is waited for past it, and a busy refusal does not wait for its
// line at all. The machine's lock, once the call holds it, is released
// when the outcome is logged, before the answer is written: a caller that
// does not read its answer holds no other call.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "helper/net_helper_lock.h"
#include "helper/net_helper_request.h"
#include "platform/helper_process.h"

namespace nethelper {

// What a step came to: passed, refused, or failed with an error number.
struct StepResult {
    std::optional<Refusal> refusal;
    int error = 0;
    std::string note;  // for the log, whatever the outcome
    bool Passed() const { return !refusal && error == 0; }
};

class Call {
public:
    // Opens the system log first. `log_copy`: a file that each line is
    // appended to as well (the tests' build), or nullptr.
    Call(int argc, char** argv, const char* log_copy);

    // Whether the system log can be written to at all.
    bool Logging() const { return log_.Open(); }
    // The end of the call's time, and how much of it is left.
    std::chrono::steady_clock::time_point deadline() const { return deadline_; }
    std::chrono::milliseconds Left() const;

    // Adds a remark to the call's lines (why the administrator's file was
    // not read, ...).
    void Note(const std::string& note);

    // Ends the call: the refusal is logged, then written to standard error
    // with its status; a failure is logged, then written as "error E".
    // Returns the exit status.
    int Refuse(const Refusal& refusal);
    int Failed(int error);
    // A step that did not pass: its refusal or failure.
    int Stop(const StepResult& result);
    // Logs what is about to be done, before it is done: false when the
    // line did not reach the log by the deadline (it must not be done then).
    bool Intend(const std::string& what);
    // Keeps the machine's lock until the call's outcome is logged.
    void Hold(CallLock lock);
    // Logs the outcome of what was done and releases the lock: false when
    // the line did not reach the log by the deadline (the lock is then kept
    // until the call ends; it must say so: NoLog).
    bool Record(const std::string& outcome);
    // After Record: writes the answer. Returns the exit status.
    int Answer(const std::string& answer);
    // Record, then Answer; a refusal as NoLog when the outcome was not
    // logged.
    int Done(const std::string& answer, const std::string& outcome);

private:
    int End(int status, int fd, const std::string& text, const std::string& outcome);
    int Write(int status, int fd, const std::string& text, bool wait);
    bool Log(std::string outcome, bool wait);

    platform::HelperLog log_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint32_t uid_;
    const char* log_copy_;
    std::string command_;
    std::string adapter_;
    std::string address_;
    std::string note_;
    std::optional<CallLock> lock_;
};

}  // namespace nethelper
