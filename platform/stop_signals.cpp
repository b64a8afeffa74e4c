#include "platform/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signal_pipe.h"

namespace platform {

namespace {

constexpr int kStopSignals[3] = {SIGINT, SIGTERM, SIGPIPE};

}  // namespace

StopOnSignals::StopOnSignals(StopSource source, int watched_output)
    : source_(std::move(source)), watched_output_(watched_output) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    read_end_ = ends[0];
    write_end_ = ends[1];
    // The handler's writes never wait.
    (void)::fcntl(write_end_, F_SETFL, O_NONBLOCK);
    SetSignalPipe(write_end_);
    watch_ = std::thread([this] { Watch(); });
    for (std::size_t i = 0; i < 3; ++i) {
        // No SA_RESTART: a read of the terminal that the signal interrupts
        // returns.
        installed_[i] = CatchSignalIntoPipe(kStopSignals[i], 0, &previous_[i]) == SignalCatch::kCaught;
    }
}

StopOnSignals::~StopOnSignals() {
    for (std::size_t i = 0; i < 3; ++i) {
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
    // Asked for no event, the output reports only its hang-up and errors: a
    // pipe or socket whose reader went away.
    pollfd watched[2] = {{read_end_, POLLIN, 0}, {watched_output_, 0, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        int caught = 0;
        if ((watched[1].revents & (POLLERR | POLLHUP)) != 0) {
            caught = SIGPIPE;
            watched[1].fd = -1;  // said once
        }
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            unsigned char byte = 0;
            const ssize_t n = ::read(read_end_, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || byte == 0) return;
            caught = byte;
        }
        if (caught == 0) continue;
        int expected = 0;
        caught_.compare_exchange_strong(expected, caught);
        source_.request_stop();
    }
}

}  // namespace platform
