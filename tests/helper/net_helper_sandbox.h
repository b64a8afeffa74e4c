#pragma once

// What a network helper started by a test sees of the machine's files: a
// mount namespace of its own, made in the child process that starts it, in
// which /dev holds only null and a system log socket the test reads, and
// /var/lib is a folder of the test's own, owned by root and writable by root
// alone whatever the folders above it, holding the lock file the package
// makes (/var/lib/rigset/net-helper.lock) and the configuration the tests'
// build of the helper reads (/var/lib/rigset/net-helper-test.conf). So the
// tests need no system log on the machine, touch none of its files, and
// pass wherever the build tree and the temporary folder lie.

#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace net_helper_test {

class HelperSandbox {
public:
    // `group`: the lock file's group, the helper copies' group.
    // `read_log`: whether the log socket is read at all; a log that is not
    // read fills and then takes no line more.
    explicit HelperSandbox(gid_t group, bool read_log = true) {
        namespace fs = std::filesystem;
        dev_ = (dir_.path() / "dev").string();
        var_lib_ = (dir_.path() / "var-lib").string();
        dev_null_ = dev_ + "/null";
        fs::create_directory(dev_);
        fs::create_directories(var_lib_ + "/rigset");
        test_support::WriteFile(dev_null_, "");
        test_support::WriteFile(LockFile(), "");
        const bool owned = chmod(var_lib_.c_str(), 0755) == 0 && chmod((var_lib_ + "/rigset").c_str(), 0755) == 0 &&
                           chown(LockFile().c_str(), 0, group) == 0 && chmod(LockFile().c_str(), 0640) == 0;
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = dev_ + "/log";
        if (!owned || fd_ < 0 || path.size() >= sizeof address.sun_path) return;
        path.copy(address.sun_path, path.size());
        ok_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
              chmod(path.c_str(), 0666) == 0;
        if (ok_ && read_log) reader_ = std::thread([this] { Read(); });
    }
    ~HelperSandbox() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) (void)close(fd_);
    }
    HelperSandbox(const HelperSandbox&) = delete;
    HelperSandbox& operator=(const HelperSandbox&) = delete;

    bool Ok() const { return ok_; }

    // The files as the test sees them.
    std::string LockFile() const { return var_lib_ + "/rigset/net-helper.lock"; }
    std::string ConfigFile() const { return var_lib_ + "/rigset/net-helper-test.conf"; }
    // /var/lib and the folder /var/lib/rigset as the test sees them.
    std::string VarLib() const { return var_lib_; }
    std::string ConfigFolder() const { return var_lib_ + "/rigset"; }
    // Where the log socket lies, to be replaced by a test.
    std::string LogSocket() const { return dev_ + "/log"; }

    // In a child process just forked: its own mount namespace with the
    // sandbox's /dev and /var/lib. False when it could not be made.
    bool Enter() const {
        return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("/dev/null", dev_null_.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
               mount(dev_.c_str(), "/dev", nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
               mount(var_lib_.c_str(), "/var/lib", nullptr, MS_BIND | MS_REC, nullptr) == 0;
    }

    // Stops reading the log (`paused`), or reads it again. Once it returns,
    // no line more is read while paused.
    void Pause(bool paused) {
        paused_ = paused;
        const std::lock_guard<std::mutex> reading(reading_);
    }

    // For a log that is not read (or paused): fills its queue with lines of
    // the test's own until it takes no more. False when it could not.
    bool Fill() const {
        const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = LogSocket();
        path.copy(address.sun_path, path.size());
        bool full = false;
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            for (int i = 0; i < 100000 && !full; ++i) {
                const char line[] = "<13>a line of the test's own";
                if (send(fd, line, sizeof line - 1, 0) < 0) full = errno == EAGAIN;
            }
        }
        if (fd >= 0) (void)close(fd);
        return full;
    }

    // For a log that is not read (or paused): takes the oldest line queued,
    // which leaves room for one line more. False when none was queued.
    bool TakeOneLine() {
        std::array<char, 4096> buffer{};
        return recv(fd_, buffer.data(), buffer.size(), 0) > 0;
    }

    // For a log that is not read (or paused): takes every line queued now;
    // those of the test's own are left out.
    std::string Drain() {
        std::array<char, 4096> buffer{};
        std::string lines;
        for (ssize_t n = 0; (n = recv(fd_, buffer.data(), buffer.size(), 0)) > 0;) {
            const std::string line(buffer.data(), static_cast<std::size_t>(n));
            if (line.find("a line of the test's own") == std::string::npos) lines += line + "\n";
        }
        return lines;
    }

    // Runs `fn` in a child process inside the sandbox: the text it returns,
    // or "child failed: " and the child's wait status when it did not end
    // by itself after that (`fn` may end it with _exit when its own set-up
    // fails).
    template <class F>
    std::string InChild(F&& fn) const {
        std::array<int, 2> fds{-1, -1};
        if (pipe(fds.data()) != 0) return "pipe";
        const pid_t child = fork();
        if (child < 0) return "fork";
        if (child == 0) {
            (void)close(fds[0]);
            if (!Enter()) _exit(203);
            const std::string report = fn();
            (void)!write(fds[1], report.data(), report.size());
            _exit(0);
        }
        (void)close(fds[1]);
        std::string report;
        std::array<char, 512> buffer{};
        for (ssize_t n = 0; (n = read(fds[0], buffer.data(), buffer.size())) > 0;)
            report.append(buffer.data(), static_cast<std::size_t>(n));
        (void)close(fds[0]);
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "child failed: " + std::to_string(status);
        return report;
    }

    // Every line the log has taken, waiting up to `wait` for one holding
    // `text`.
    std::string LogUntil(const std::string& text, std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (heard_.find(text) != std::string::npos || std::chrono::steady_clock::now() >= deadline)
                    return heard_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    void Read() {
        std::array<char, 4096> buffer{};
        while (!stop_) {
            std::unique_lock<std::mutex> reading(reading_);
            if (paused_) {
                reading.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            heard_.append(buffer.data(), static_cast<std::size_t>(n)).append("\n");
        }
    }

    test_support::TempDir dir_;
    std::string dev_;
    std::string dev_null_;
    std::string var_lib_;
    int fd_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::mutex reading_;  // held by the reader while it reads
    std::mutex mutex_;
    std::string heard_;
    std::thread reader_;
};

}  // namespace net_helper_test
