#pragma once

// The set-up of a small program that runs with rights its caller does not
// have (the network helper): nothing the caller hands over in the process
// is used, and what it did is logged. Its rights themselves are in
// capabilities.h.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Runs the program again, the same file with the same arguments, with an
// empty environment when `envp` (the process's environment) is not empty:
// the libraries read their environment, and libnl prints on NLDBG, in their
// constructors. Returns only when the environment is empty already (true)
// or the exec failed (false; the program must then end). Safe to call
// before any constructor runs (from the program's .preinit_array): only a
// system call.
bool RestartWithoutEnvironment(char** argv, char** envp);

// Empties the environment, sets every signal's disposition to its default
// and unblocks them all, ignores SIGPIPE and SIGXFSZ (a write to a closed
// pipe or past the caller's file size limit fails and is logged instead of
// ending the program), opens /dev/null on any of the standard streams that
// is closed, closes every other inherited descriptor, sets the file mode mask
// to 077, forbids gaining rights through exec and names the process
// `name` again (ps, pgrep: a restart through /proc/self/exe names it
// "exe"). Call first in main, before
// anything else is read. False when one of these steps fails (the program
// must then end).
bool PrepareHelperProcess(const char* name);

// Raises the process's soft limit of open descriptors to its hard limit,
// then whether it allows `needed` descriptors at least (a caller may start
// the program with hardly any).
bool EnoughDescriptors(unsigned needed);

// The line of one call of the helper: the calling user, the command, the
// adapter and the address as asked for, each in double quotes, and the
// outcome. Quoted texts are cut at 64 bytes; a quote, a backslash and every
// byte outside printable ASCII are escaped (\", \\, \xHH), so that no
// argument can read as another field. The outcome, the helper's own text,
// shows such bytes as '?'.
std::string HelperCallLine(std::uint32_t uid, std::string_view command, std::string_view adapter,
                           std::string_view address, std::string_view outcome);
// The system log as a program with rights writes to it: a socket connected
// to /dev/log, opened once, first thing after the set-up, so that no
// descriptor limit of the caller's leaves it out, and written without ever
// waiting past a deadline, so that a log reader that does not read cannot
// hold the program.
class HelperLog {
public:
    // Connects to the log socket at `path` (a datagram socket, or a stream
    // one as some log daemons keep). Sends nothing.
    explicit HelperLog(const char* path = "/dev/log");
    ~HelperLog();
    HelperLog(const HelperLog&) = delete;
    HelperLog& operator=(const HelperLog&) = delete;

    // Whether there is a log to write to.
    bool Open() const { return fd_ >= 0; }
    // Sends `line` (authpriv, notice, tagged rigset-net-helper with the
    // process id), waiting for room in the log's queue until `deadline` at
    // most. False when it was not sent whole by then, or cannot be.
    bool Send(const std::string& line, std::chrono::steady_clock::time_point deadline);

private:
    int fd_ = -1;
    bool stream_ = false;
};

}  // namespace platform
