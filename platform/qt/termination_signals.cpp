#include "platform/qt/termination_signals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; -1 until CatchTerminationSignals has made it.
std::atomic<int> g_read_end{-1};
std::atomic<int> g_write_end{-1};

extern "C" void OnTerminationSignal(int signal) {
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

bool CatchTerminationSignals() {
    if (g_read_end.load() >= 0) return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_write_end.store(ends[1]);
    g_read_end.store(ends[0]);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (const int signal : kTerminationSignals) {
        // A signal its starter set to be ignored stays ignored: SIGHUP under
        // nohup, SIGINT in a shell's background job.
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        if (::sigaction(signal, &action, nullptr) != 0) all = false;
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
