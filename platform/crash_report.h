#pragma once

// The crash report: when the program dies of SIGSEGV, SIGBUS, SIGFPE, SIGILL
// or SIGABRT, or calls std::terminate (an uncaught exception on any thread),
// a text report is written to a file fixed at install time, and the process
// then ends with the signal's default action (for std::terminate: SIGABRT).
//
// The report holds the signal, the fault address (or the sender of a signal
// sent with kill), the crashing thread, the reason std::terminate was called,
// a backtrace and the process's memory map. It is written from the signal
// handler with async-signal-safe calls only, on an alternate signal stack so
// that a stack overflow is reported too.
//
// Alternate stacks are per thread:
//  - InstallCrashHandler gives the calling thread (the main thread) one for
//    the rest of the process;
//  - every platform::Worker thread gets one for its whole run (Worker::Start
//    wraps the body in a CrashStackGuard);
//  - any other thread that wants its stack overflow reported puts a
//    CrashStackGuard at the top of its body.
// A thread without one still gets a report for every crash except a stack
// overflow, which the kernel then ends without a report.

#include <cstddef>
#include <filesystem>

namespace platform {

// One fatal event, as the handler sees it.
struct CrashEvent {
    int signal = 0;
    int code = 0;                         // si_code
    const void* fault_address = nullptr;  // si_addr; set only for a fault raised by the CPU
    bool sent_by_process = false;         // the signal came from kill/raise/abort
    long sender_pid = 0;                  // valid when sent_by_process
    long thread_id = 0;                   // kernel thread id of the crashing thread
    const char* reason = nullptr;         // why std::terminate was called, else null
};

// Runs on the crashing thread, on its alternate stack, with the crash signals
// blocked: it may only make async-signal-safe calls. Once it returns, the
// process ends with the signal's default action.
using CrashFilter = void (*)(const CrashEvent& event);

// Writes the report of `event` to the report path given to
// InstallCrashHandler, replacing an older report or a link in its place (the
// file a link names stays as it was). When anything else stands there (a
// named pipe, a device, a folder), which is left as it is, or the file cannot
// be created there, the report goes to the fallback path instead, under the
// same rules; its folder is made when missing. Async-signal-safe, and never
// waits: only a new file is ever opened. When neither place takes it, nothing
// is written.
void WriteCrashReport(const CrashEvent& event);

// Installs the handlers of the crash signals and of std::terminate, sets the
// report path and its fallback and gives the calling thread an alternate
// signal stack. The filter is what runs on a crash. May be called again to
// change the paths or the filter. Returns false when the report path is empty,
// a path is too long or a handler could not be installed.
bool InstallCrashHandler(const std::filesystem::path& report_path, const std::filesystem::path& fallback_path,
                         CrashFilter filter = &WriteCrashReport);

// Gives the calling thread an alternate signal stack for its lifetime and
// restores the thread's previous one when it goes. Does nothing on a thread
// that already has one of ours.
class CrashStackGuard {
public:
    CrashStackGuard();
    ~CrashStackGuard();
    CrashStackGuard(const CrashStackGuard&) = delete;
    CrashStackGuard& operator=(const CrashStackGuard&) = delete;

    bool Active() const { return mapping_ != nullptr; }

private:
    void* mapping_ = nullptr;
    std::size_t mapping_size_ = 0;
    // The thread's alternate stack before this guard (stack_t, kept opaque).
    void* previous_sp_ = nullptr;
    std::size_t previous_size_ = 0;
    int previous_flags_ = 0;
};

// The kernel id of the calling thread.
long CurrentThreadId();

}  // namespace platform
