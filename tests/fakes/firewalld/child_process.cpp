#include "tests/fakes/firewalld/child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace test_bus {

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& arguments, bool capture_output, std::string* error,
                         bool own_group) {
    if (arguments.empty() || pid_ > 0) return false;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    argv.reserve(copies.size() + 1);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipe_ends[2] = {-1, -1};
    if (capture_output && ::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        if (error != nullptr) *error = "pipe: " + std::generic_category().message(errno);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (error != nullptr) *error = "fork: " + std::generic_category().message(errno);
        if (capture_output) {
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
        }
        return false;
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        if (capture_output && ::dup2(pipe_ends[1], STDOUT_FILENO) < 0) ::_exit(126);
        if (own_group && (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)) ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    pid_ = pid;
    own_group_ = own_group;
    if (own_group) ::setpgid(pid, pid);  // also set here: Stop may come before the child ran
    if (capture_output) {
        ::close(pipe_ends[1]);
        output_ = pipe_ends[0];
    }
    return true;
}

bool ChildProcess::Reap(int options) {
    int status = 0;
    pid_t done = -1;
    do {
        done = ::waitpid(pid_, &status, options);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) return false;
    pid_ = -1;
    return true;
}

bool ChildProcess::Running() { return pid_ > 0 && !Reap(WNOHANG); }

bool ChildProcess::ReadLine(std::string* line, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto end = buffered_.find('\n');
        if (end != std::string::npos) {
            *line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return true;
        }
        if (output_ < 0) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{output_, POLLIN, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        char chunk[256];
        const ssize_t got = ::read(output_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ::close(output_);
            output_ = -1;
            continue;
        }
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
}

void ChildProcess::Signal(int signal) {
    if (Running()) ::kill(pid_, signal);
}

void ChildProcess::Stop() {
    if (pid_ > 0) {
        const pid_t target = own_group_ ? -pid_ : pid_;
        ::kill(target, SIGCONT);  // a stopped child would not end on SIGTERM
        ::kill(target, SIGTERM);
        for (int i = 0; i < 300 && pid_ > 0; ++i) {
            if (!Reap(WNOHANG)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid_ > 0) {
            ::kill(target, SIGKILL);
            Reap(0);
        } else if (own_group_) {
            ::kill(target, SIGKILL);  // whatever of the group outlived its leader
        }
    }
    if (output_ >= 0) {
        ::close(output_);
        output_ = -1;
    }
}

}  // namespace test_bus
