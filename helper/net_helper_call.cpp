#include "helper/net_helper_call.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/helper_process.h"
#include "platform/udp_socket.h"

namespace nethelper {

namespace nh = platform::net_helper;

namespace {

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

int Call::Done(const std::string& answer, const std::string& outcome) { return End(nh::kDone, 1, answer, outcome); }

int Call::End(int status, int fd, const std::string& text, const std::string& outcome) {
    // A busy call ends at once: the call that holds the lock may be the one
    // whose line the log is slow to take.
    const bool wait = status != nh::kBusy;
    (void)Log(outcome, wait);
    if (const int error = WriteAll(fd, text); error != 0)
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
