#include "platform/signal_pipe.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

std::atomic<int> g_write_end{-1};

extern "C" void OnSignalIntoPipe(int signal) {
    const int saved = errno;
    const int fd = g_write_end.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a request; nothing is lost.
        (void)!::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

void SetSignalPipe(int write_end) { g_write_end.store(write_end); }

SignalCatch CatchSignalIntoPipe(int signal, int flags, struct sigaction* previous) {
    struct sigaction inherited {};
    if (::sigaction(signal, nullptr, &inherited) != 0) return SignalCatch::kFailed;
    if (inherited.sa_handler == SIG_IGN) return SignalCatch::kLeftIgnored;
    struct sigaction action {};
    action.sa_handler = OnSignalIntoPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    return ::sigaction(signal, &action, previous) == 0 ? SignalCatch::kCaught : SignalCatch::kFailed;
}

}  // namespace platform
