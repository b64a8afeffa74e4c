#include "platform/helper_process.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <ctime>
#include <cerrno>
#include <algorithm>
#include <unistd.h>

namespace platform {

namespace {

// Every signal back to its default; SIGKILL and SIGSTOP cannot change, and
// the numbers the C library keeps for its threads refuse it.
void ResetSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP) continue;
        (void)sigaction(signal, &action, nullptr);
    }
}

// A caller's text for the log: in double quotes, at most 64 bytes, escaped.
std::string LogText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text.substr(0, 64)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= ' ' && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    out += '"';
    if (text.size() > 64) out += "...";
    return out;
}

}  // namespace

bool RestartWithoutEnvironment(char** argv, char** envp) {
    if (envp == nullptr || envp[0] == nullptr) return true;
    std::array<char*, 1> none{nullptr};
    std::array<char*, 2> name{const_cast<char*>("rigset-net-helper"), nullptr};
    // The running file itself, whatever its path says now; the system call
    // itself, as the C library may not be set up yet.
    (void)syscall(SYS_execve, "/proc/self/exe", argv != nullptr && argv[0] != nullptr ? argv : name.data(),
                  none.data());
    return false;
}

bool PrepareHelperProcess(const char* name) {
    // The kernel keeps 15 bytes of it.
    (void)prctl(PR_SET_NAME, name, 0, 0, 0);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the helper has one thread, and this is its first step
    if (clearenv() != 0) return false;
    sigset_t none;
    sigemptyset(&none);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the helper has one thread
    if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) return false;
    ResetSignals();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, nullptr) != 0 || sigaction(SIGXFSZ, &ignore, nullptr) != 0) return false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) continue;
        const int opened = open("/dev/null", O_RDWR);
        if (opened != fd) return false;
    }
    if (syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
        // An older kernel: close them one by one.
        const long max = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (max > 0 ? max : 1024); ++fd) (void)close(static_cast<int>(fd));
    }
    (void)umask(077);
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
}

bool EnoughDescriptors(unsigned needed) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &limit);
        (void)getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed;
}

std::string HelperCallLine(std::uint32_t uid, std::string_view command, std::string_view adapter,
                           std::string_view address, std::string_view outcome) {
    std::string line = "uid " + std::to_string(uid) + " " + LogText(command) + " " + LogText(address) + " on " +
                       LogText(adapter) + ": ";
    for (const char c : outcome.substr(0, 300)) line += c >= ' ' && c < 0x7F ? c : '?';
    return line;
}

HelperLog::HelperLog(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string_view name(path);
    if (name.size() >= sizeof address.sun_path) return;
    name.copy(address.sun_path, name.size());
    for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
        const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return;
        // A stream socket's connect may still be under way (EINPROGRESS is
        // not given for AF_UNIX; EAGAIN is: the listener's backlog is full).
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            fd_ = fd;
            stream_ = type == SOCK_STREAM;
            return;
        }
        const int error = errno;
        (void)close(fd);
        if (error != EPROTOTYPE) return;
    }
}

HelperLog::~HelperLog() {
    if (fd_ >= 0) (void)close(fd_);
}

bool HelperLog::Send(const std::string& line, std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0) return false;
    // RFC 3164, as the C library's syslog writes it.
    const time_t now = time(nullptr);
    struct tm local {};
    std::array<char, 32> stamp{};
    if (localtime_r(&now, &local) == nullptr || strftime(stamp.data(), stamp.size(), "%b %e %H:%M:%S", &local) == 0)
        stamp[0] = '\0';
    std::string message = "<" + std::to_string(LOG_AUTHPRIV | LOG_NOTICE) + ">" + stamp.data() + " rigset-net-helper[" +
                          std::to_string(getpid()) + "]: " + line;
    if (stream_) message += '\0';
    std::size_t done = 0;
    for (;;) {
        const ssize_t n = send(fd_, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            // A datagram goes whole or not at all.
            if (!stream_ || done == message.size()) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != ENOBUFS) return false;
        const bool no_buffer = n < 0 && errno == ENOBUFS;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // ENOBUFS has no wake-up of its own: a short pause, then again.
        pollfd room{fd_, static_cast<short>(no_buffer ? 0 : POLLOUT), 0};
        const int wait = static_cast<int>(std::min<std::int64_t>(left.count(), no_buffer ? 10 : 1000));
        if (poll(&room, 1, wait) < 0 && errno != EINTR) return false;
    }
}

}  // namespace platform
