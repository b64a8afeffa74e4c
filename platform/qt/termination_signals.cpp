#include "platform/qt/termination_signals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/signal_pipe.h"

namespace platform {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's read end; -1 until CatchTerminationSignals has made it.
std::atomic<int> g_read_end{-1};

}  // namespace

bool CatchTerminationSignals() {
    if (g_read_end.load() >= 0) return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    SetSignalPipe(ends[1]);
    g_read_end.store(ends[0]);
    bool all = true;
    for (const int signal : kTerminationSignals) {
        if (CatchSignalIntoPipe(signal, SA_RESTART) == SignalCatch::kFailed) all = false;
    }
    return all;
}

TerminationWatch::TerminationWatch(std::function<void()> request) : request_(std::move(request)) {
    const int fd = g_read_end.load();
    if (fd < 0) return;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatch::Drain);
    // A signal that came before the watch: the notifier reports it on the
    // loop's first turn.
}

TerminationWatch::~TerminationWatch() = default;

void TerminationWatch::Drain() {
    const int fd = g_read_end.load();
    bool caught = false;
    unsigned char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) caught = true;
    if (caught && request_) request_();
}

}  // namespace platform
