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

Call::Call(int argc, char** argv, const char* log_copy) : uid_(getuid()), log_copy_(log_copy) {
    if (argc > 1) command_ = argv[1];
    if (argc > 2) adapter_ = argv[2];
    if (argc > 3) address_ = argv[argc > 4 ? 4 : 3];
}

void Call::Note(const std::string& note) {
    if (note.empty() || note_.find(note) != std::string::npos) return;
    note_ = note_.empty() ? note : note_ + "; " + note;
}

int Call::Refuse(const Refusal& refusal) {
    return End(refusal.status, 2, std::string(refusal.message) + "\n",
               std::string(refusal.message) + " (status " + std::to_string(refusal.status) + ")");
}

int Call::Failed(int error) {
    if (error <= 0 || error > 4095) error = EIO;
    return End(nh::kFailed, 1, nh::ErrorAnswer(error), "failed: " + platform::ErrorNumberText(error));
}

int Call::Stop(const StepResult& result) {
    Note(result.note);
    return result.refusal ? Refuse(*result.refusal) : Failed(result.error);
}

void Call::Intend(const std::string& what) { Log(what); }

int Call::Done(const std::string& answer, const std::string& outcome) { return End(nh::kDone, 1, answer, outcome); }

int Call::End(int status, int fd, const std::string& text, const std::string& outcome) {
    Log(outcome);
    if (const int error = WriteAll(fd, text); error != 0)
        Log("the answer could not be written: " + platform::ErrorNumberText(error));
    return status;
}

void Call::Log(std::string outcome) const {
    if (!note_.empty()) outcome += "; " + note_;
    const std::string line = platform::HelperCallLine(uid_, command_, adapter_, address_, outcome);
    platform::LogHelperCall(line);
    if (log_copy_ != nullptr) {
        const int fd = open(log_copy_, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)WriteAll(fd, line + "\n");
            (void)close(fd);
        }
    }
}

}  // namespace nethelper
