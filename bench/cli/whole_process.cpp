#include "bench/cli/whole_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace bench_cli {

namespace {

struct Nobody {
    bool found = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

Nobody FindNobody() {
    Nobody n;
    if (const passwd* pw = ::getpwnam("nobody")) {
        n.found = true;
        n.uid = pw->pw_uid;
        n.gid = pw->pw_gid;
    }
    return n;
}

}  // namespace

bool CanRunAsNobody() { return ::geteuid() == 0 && FindNobody().found; }

double TimeProcess(const ProcessRun& run, std::string* failure) {
    auto fail = [&](const std::string& why) {
        if (failure != nullptr) *failure = why;
        return -1.0;
    };
    if (run.argv.empty()) return fail("no program");
    const Nobody nobody = FindNobody();
    if (run.as_nobody && !run.as_user && !nobody.found) return fail("no user nobody");
    // Whom the child becomes: the given user, else nobody, else the caller.
    const bool switch_user = run.as_user.has_value() || run.as_nobody;
    RunAs as;
    if (run.as_user) {
        as = *run.as_user;
    } else if (run.as_nobody) {
        as.uid = nobody.uid;
        as.gid = nobody.gid;
    }
    // Everything the child needs is made before it is forked: it only
    // moves descriptors, gives up its user and runs the program.
    std::vector<std::string> texts = run.argv;
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::string path = "PATH=/usr/bin:/bin";
    std::string home = "HOME=/nonexistent";
    std::string lang = "LANG=C.UTF-8";
    std::vector<char*> envp = {path.data(), home.data(), lang.data(), nullptr};
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return fail(std::strerror(errno));
    if (run.input.size() > 0 &&
        ::write(in[1], run.input.data(), run.input.size()) != static_cast<ssize_t>(run.input.size())) {
        ::close(in[0]);
        ::close(in[1]);
        return fail("input too long for a pipe");
    }
    ::close(in[1]);
    // Its output is kept in memory, to say why it failed.
    const int output = ::memfd_create("output", MFD_CLOEXEC);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(in[0], STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0) {
            ::_exit(126);
        }
        if (switch_user &&
            (::setgroups(as.groups.size(), as.groups.data()) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    if (pid < 0) {
        ::close(output);
        return fail(std::strerror(errno));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string said;
    const off_t size = ::lseek(output, 0, SEEK_END);
    if (size > 0) {
        const off_t from = size > 2000 ? size - 2000 : 0;
        said.resize(static_cast<std::size_t>(size - from));
        if (::pread(output, said.data(), said.size(), from) < 0) said.clear();
    }
    ::close(output);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return fail(run.argv[0] + " ended with status " +
                    std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ":\n" + said);
    }
    return seconds;
}

}  // namespace bench_cli
