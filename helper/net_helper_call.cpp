#include "helper/net_helper_call.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/helper_process.h"
#include "platform/udp_socket.h"

namespace nethelper {

namespace nh = platform::net_helper;

namespace {

// The least time an answer gets to be written: one write that cannot wait,
// when the log took the rest of the call's time.
constexpr std::chrono::milliseconds kLastWrite{20};

void Interrupted(int /*signal*/) {}

// A write that ends by `end`: a timer's signal interrupts it there (the
// descriptor is the caller's, shared with it, so it is not made
// non-blocking). -1 with errno as write sets it.
ssize_t WriteUntil(int fd, const char* data, std::size_t size, std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::ceil<std::chrono::microseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        errno = ETIMEDOUT;
        return -1;
    }
    struct sigaction alarm {};
    alarm.sa_handler = Interrupted;  // no SA_RESTART: the write ends with EINTR
    sigemptyset(&alarm.sa_mask);
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(left.count() / 1000000);
    timer.it_value.tv_usec = static_cast<suseconds_t>(left.count() % 1000000);
    if (sigaction(SIGALRM, &alarm, nullptr) != 0 || setitimer(ITIMER_REAL, &timer, nullptr) != 0) return -1;
    const ssize_t n = write(fd, data, size);
    const int error = errno;
    const itimerval off{};
    (void)setitimer(ITIMER_REAL, &off, nullptr);
    errno = error;
    return n;
}

// 0, or the error number of the write that failed; ETIMEDOUT when the
// reader took not all of it by `deadline` (or, past it, at once).
int WriteAllBy(int fd, const std::string& text, std::chrono::steady_clock::time_point deadline) {
    const auto end = std::max(deadline, std::chrono::steady_clock::now() + kLastWrite);
    std::size_t done = 0;
    while (done < text.size()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ETIMEDOUT;
        pollfd room{fd, POLLOUT, 0};
        const int ready = poll(&room, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        if (ready == 0) return ETIMEDOUT;
        const ssize_t n = WriteUntil(fd, text.data() + done, text.size() - done, end);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// 0, or the error number of the write that failed.
int WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

Call::Call(int argc, char** argv, const char* log_copy)
    : deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(nh::kCallDeadlineMs)),
      uid_(getuid()),
      log_copy_(log_copy) {
    if (argc > 1) command_ = argv[1];
    if (argc > 2) adapter_ = argv[2];
    if (argc > 3) address_ = argv[argc > 4 ? 4 : 3];
}

void Call::Note(const std::string& note) {
    if (note.empty() || note_.find(note) != std::string::npos) return;
    note_ = note_.empty() ? note : note_ + "; " + note;
}

std::chrono::milliseconds Call::Left() const {
    const auto left = std::chrono::floor<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

int Call::Refuse(const Refusal& refusal) {
    return End(refusal.status, 2, std::string(refusal.message) + "\n",
               std::string(refusal.message) + " (status " + std::to_string(refusal.status) + ")");
}

int Call::Failed(int error) {
    if (error <= 0 || error > 4095) error = EIO;
    return End(nh::kFailed, 1, nh::ErrorAnswer(error),
               "failed: " + platform::ErrorNumberText(error) + " (status " + std::to_string(nh::kFailed) + ")");
}

int Call::Stop(const StepResult& result) {
    Note(result.note);
    return result.refusal ? Refuse(*result.refusal) : Failed(result.error);
}

bool Call::Intend(const std::string& what) { return Log(what, true); }

void Call::Hold(CallLock lock) { lock_.emplace(std::move(lock)); }

bool Call::Record(const std::string& outcome) {
    const bool sent = Log(outcome, true);
    // The outcome is the last line the lock covers; a call whose outcome
    // the log did not take keeps it until it has undone what it did.
    if (sent) lock_.reset();
    return sent;
}

int Call::Answer(const std::string& answer) { return Write(nh::kDone, 1, answer, true); }

int Call::Done(const std::string& answer, const std::string& outcome) {
    if (!Record(outcome)) return Refuse(NoLog());
    return Answer(answer);
}

int Call::End(int status, int fd, const std::string& text, const std::string& outcome) {
    // A busy call ends at once: the call that holds the lock may be the one
    // whose line the log is slow to take.
    const bool wait = status != nh::kBusy;
    (void)Log(outcome, wait);
    lock_.reset();
    return Write(status, fd, text, wait);
}

int Call::Write(int status, int fd, const std::string& text, bool wait) {
    if (const int error = WriteAllBy(fd, text, deadline_); error != 0)
        (void)Log("the answer could not be written: " + platform::ErrorNumberText(error), wait);
    return status;
}

bool Call::Log(std::string outcome, bool wait) {
    if (!note_.empty()) outcome += "; " + note_;
    const std::string line = platform::HelperCallLine(uid_, command_, adapter_, address_, outcome);
    const bool sent = log_.Send(line, wait ? deadline_ : std::chrono::steady_clock::now());
    if (sent && log_copy_ != nullptr) {
        const int fd = open(log_copy_, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)WriteAll(fd, line + "\n");
            (void)close(fd);
        }
    }
    return sent;
}

}  // namespace nethelper
