#include "platform/net_helper.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/net_helper_protocol.h"
#include "platform/socket_control.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::mutex& PathMutex() {
    static std::mutex m;
    return m;
}

fs::path& PathOverride() {
    static fs::path p;
    return p;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

fs::path OwnProgram() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

// Kills the child and waits for it; nothing is left behind.
void KillAndReap(pid_t pid) {
    (void)kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

class Pipe {
public:
    Pipe() {
        std::array<int, 2> fds{-1, -1};
        if (pipe2(fds.data(), O_CLOEXEC) == 0) {
            read_ = fds[0];
            write_ = fds[1];
        }
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Valid() const { return read_ >= 0 && write_ >= 0; }
    int Read() const { return read_; }
    int Write() const { return write_; }
    void CloseRead() {
        if (read_ >= 0) (void)close(read_);
        read_ = -1;
    }
    void CloseWrite() {
        if (write_ >= 0) (void)close(write_);
        write_ = -1;
    }

private:
    int read_ = -1;
    int write_ = -1;
};

class SpawnSetup {
public:
    SpawnSetup() {
        ok_ = posix_spawn_file_actions_init(&actions_) == 0;
        ok_ = posix_spawnattr_init(&attr_) == 0 && ok_;
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child's standard streams: input from /dev/null, output and errors
    // into the pipes; every other descriptor closed; signals as new.
    bool Prepare(int out, int err) {
        if (!ok_) return false;
        if (posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) != 0) return false;
        if (posix_spawn_file_actions_adddup2(&actions_, out, 1) != 0) return false;
        if (posix_spawn_file_actions_adddup2(&actions_, err, 2) != 0) return false;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        if (posix_spawn_file_actions_addclosefrom_np(&actions_, 3) != 0) return false;
#endif
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        if (posix_spawnattr_setsigmask(&attr_, &none) != 0) return false;
        if (posix_spawnattr_setsigdefault(&attr_, &all) != 0) return false;
        return posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attr_; }

private:
    bool ok_ = false;
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attr_{};
};

// The error number of a refusal or failure the helper reported.
int StatusError(int status) {
    switch (status) {
        case net_helper::kUsage:
        case net_helper::kMalformed:
        case net_helper::kBadAddress:
        case net_helper::kBadPrefix:
        case net_helper::kBadTimeout:
        case net_helper::kBadSource:
            return EINVAL;
        case net_helper::kUnknownAdapter:
            return ENODEV;
        case net_helper::kUnusableAdapter:
            return ENETDOWN;
        case net_helper::kNotPermitted:
            return EPERM;
        case net_helper::kStartFailed:
            return EIO;
        default:
            if (net_helper::RefusalOfError(net_helper::kRefusedErrorBase + status) != 0)
                return net_helper::kRefusedErrorBase + status;
            return EPROTO;
    }
}

// The run's outcome as one error number and, when it ran, its answer.
int Outcome(const NetHelperRun& run, net_helper::ParsedAnswer::Kind expected, net_helper::ParsedAnswer& answer) {
    if (run.error != 0) return run.error;
    if (run.status == net_helper::kDone) {
        if (!net_helper::ParseAnswer(run.output, answer) || answer.kind != expected) return EPROTO;
        return 0;
    }
    if (run.status == net_helper::kFailed) {
        if (!net_helper::ParseAnswer(run.output, answer) || answer.kind != net_helper::ParsedAnswer::Kind::kError)
            return EPROTO;
        return answer.error;
    }
    if (run.status < 0) return EIO;
    return StatusError(run.status);
}

constexpr std::size_t kMaxErrorBytes = 512;
// Starting the helper, its wait for its lock (kLockWaitMs), its own probe
// of the address and the request.
constexpr std::chrono::milliseconds kAddLimit{25000};
// What a probe may take beyond its own window: starting the helper and
// reading the adapters.
constexpr std::chrono::milliseconds kProbeMargin{5000};

}  // namespace

fs::path NetHelperPathBeside(const fs::path& program) {
    const fs::path dir = program.parent_path();
    if (dir.empty()) return {};
    fs::path installed = dir.parent_path() / "libexec" / "rigset" / net_helper::kProgramName;
    if (IsRegularFile(installed)) return installed;
    // A build tree: the program sits a few folders below the build folder.
    fs::path up = dir;
    for (int depth = 0; depth < 4 && !up.empty(); ++depth) {
        std::error_code ec;
        if (fs::is_regular_file(up / "CMakeCache.txt", ec)) {
            const fs::path built = up / "helper" / net_helper::kProgramName;
            return IsRegularFile(built) ? built : fs::path();
        }
        if (up == up.parent_path()) break;
        up = up.parent_path();
    }
    return {};
}

fs::path NetHelperPath() {
    {
        std::lock_guard<std::mutex> lock(PathMutex());
        if (!PathOverride().empty()) return PathOverride();
    }
    return NetHelperPathBeside(OwnProgram());
}

void SetNetHelperPath(fs::path path) {
    std::lock_guard<std::mutex> lock(PathMutex());
    PathOverride() = std::move(path);
}

NetHelperRun RunNetHelper(const std::vector<std::string>& arguments, std::chrono::milliseconds limit, StopToken stop) {
    using Clock = std::chrono::steady_clock;
    NetHelperRun run;
    const fs::path helper = NetHelperPath();
    if (helper.empty()) {
        run.error = ENOENT;
        return run;
    }
    if (stop.stop_requested()) {
        run.error = ECANCELED;
        return run;
    }
    Pipe out;
    Pipe err;
    WakeEvent wake;
    SpawnSetup setup;
    if (!out.Valid() || !err.Valid() || !wake.Valid() || !setup.Prepare(out.Write(), err.Write())) {
        run.error = errno != 0 ? errno : EIO;
        return run;
    }
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.emplace_back(net_helper::kProgramName);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(texts.size() + 1);
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::array<char*, 1> envp{nullptr};

    pid_t pid = -1;
    const std::string program = helper.string();
    if (const int e = posix_spawn(&pid, program.c_str(), setup.Actions(), setup.Attributes(), argv.data(), envp.data());
        e != 0) {
        run.error = e;
        return run;
    }
    out.CloseWrite();
    err.CloseWrite();

    StopCallback on_stop(stop, [&wake] { wake.Signal(); });
    const auto deadline = Clock::now() + limit;
    bool out_open = true;
    bool err_open = true;
    std::array<char, 1024> buffer{};
    while (out_open || err_open) {
        if (stop.stop_requested()) {
            KillAndReap(pid);
            run.error = ECANCELED;
            return run;
        }
        // Rounded up, so that the limit never ends a part of a millisecond
        // early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            KillAndReap(pid);
            run.error = ETIMEDOUT;
            return run;
        }
        std::array<pollfd, 3> fds{pollfd{out_open ? out.Read() : -1, POLLIN, 0},
                                  pollfd{err_open ? err.Read() : -1, POLLIN, 0}, pollfd{wake.Fd(), POLLIN, 0}};
        const int ready = poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            run.error = errno;
            KillAndReap(pid);
            return run;
        }
        if (ready <= 0) continue;
        if (out_open && fds[0].revents != 0) {
            const ssize_t n = read(out.Read(), buffer.data(), buffer.size());
            if (n > 0) {
                run.output.append(buffer.data(), static_cast<std::size_t>(n));
                if (run.output.size() > net_helper::kMaxAnswerBytes) {
                    KillAndReap(pid);
                    run.error = EPROTO;
                    return run;
                }
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                out_open = false;
            }
        }
        if (err_open && fds[1].revents != 0) {
            const ssize_t n = read(err.Read(), buffer.data(), buffer.size());
            if (n > 0) {
                const std::size_t room = kMaxErrorBytes - std::min(kMaxErrorBytes, run.errors.size());
                run.errors.append(buffer.data(), std::min(room, static_cast<std::size_t>(n)));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                err_open = false;
            }
        }
    }
    // Both streams are closed: the helper is ending. Wait for it, within the
    // same limit and stop.
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return run;
        }
        if (done < 0 && errno != EINTR) {
            run.error = errno;
            return run;
        }
        if (stop.stop_requested() || Clock::now() >= deadline) {
            KillAndReap(pid);
            run.error = stop.stop_requested() ? ECANCELED : ETIMEDOUT;
            return run;
        }
        std::array<pollfd, 1> w{pollfd{wake.Fd(), POLLIN, 0}};
        (void)poll(w.data(), w.size(), 5);
    }
}

int NetHelperAddAddress(int interface_index, Ipv4 address, StopToken stop) {
    const NetHelperRun run =
        RunNetHelper({"add", std::to_string(interface_index), FormatIpv4(address) + "/24"}, kAddLimit, stop);
    net_helper::ParsedAnswer answer;
    return Outcome(run, net_helper::ParsedAnswer::Kind::kAdded, answer);
}

ArpProbeResult NetHelperArpProbe(const ArpProbeRequest& request, StopToken stop) {
    const NetHelperRun run = RunNetHelper(
        {"probe", std::to_string(request.interface_index), FormatIpv4(request.source), FormatIpv4(request.target),
         std::to_string(request.timeout.count()), request.all_answers ? "all" : "first"},
        request.timeout + kProbeMargin, stop);
    net_helper::ParsedAnswer answer;
    ArpProbeResult result;
    const int error = Outcome(run, net_helper::ParsedAnswer::Kind::kAnswers, answer);
    if (error != 0) {
        result.code = error;
        return result;
    }
    result.answers = std::move(answer.answers);
    result.code = result.answers.empty() ? kArpNoAnswer : kArpAnswered;
    return result;
}

}  // namespace platform
