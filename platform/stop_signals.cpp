#include "platform/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signal_pipe.h"

namespace platform {

namespace {

constexpr int kStopSignals[2] = {SIGINT, SIGTERM};

}  // namespace

StopOnSignals::StopOnSignals(StopSource source) : source_(std::move(source)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    read_end_ = ends[0];
    write_end_ = ends[1];
    // The handler's writes never wait.
    (void)::fcntl(write_end_, F_SETFL, O_NONBLOCK);
    SetSignalPipe(write_end_);
    watch_ = std::thread([this] { Watch(); });
    for (std::size_t i = 0; i < 2; ++i) {
        // No SA_RESTART: a read of the terminal that the signal interrupts
        // returns.
        installed_[i] = CatchSignalIntoPipe(kStopSignals[i], 0, &previous_[i]) == SignalCatch::kCaught;
    }
}

StopOnSignals::~StopOnSignals() {
    for (std::size_t i = 0; i < 2; ++i) {
        if (installed_[i]) (void)::sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
    SetSignalPipe(-1);
    if (watch_.joinable()) {
        // A zero byte ends the watch.
        const unsigned char end = 0;
        while (::write(write_end_, &end, 1) < 0 && errno == EINTR) {}
        watch_.join();
    }
    if (read_end_ >= 0) ::close(read_end_);
    if (write_end_ >= 0) ::close(write_end_);
}

void StopOnSignals::Watch() {
    // The signals go to the program's other threads: their waits are the
    // ones a signal should interrupt.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : kStopSignals) sigaddset(&blocked, signal);
    (void)::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(read_end_, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == 0) return;
        int expected = 0;
        caught_.compare_exchange_strong(expected, byte);
        source_.request_stop();
    }
}

}  // namespace platform
