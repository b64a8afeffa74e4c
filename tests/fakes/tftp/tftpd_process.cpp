#include "tests/fakes/tftp/tftpd_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <arpa/inet.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fakes {

bool UdpPortBound(const std::string& address, int port) {
    in_addr wanted{};
    if (::inet_pton(AF_INET, address.c_str(), &wanted) != 1) return false;
    std::ifstream in("/proc/thread-self/net/udp");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        // "  sl  local_address rem_address ..." with local "0100007F:0045":
        // the address as the kernel holds it, printed as a number of this
        // machine's byte order.
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        const auto colon = local.find(':');
        if (colon == std::string::npos) continue;
        if (std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
        if (static_cast<in_addr_t>(std::stoul(local.substr(0, colon), nullptr, 16)) == wanted.s_addr) return true;
    }
    return false;
}

std::unique_ptr<TftpdProcess> TftpdProcess::Start(const platform::NetNamespace& ns, const std::string& address,
                                                  const std::filesystem::path& root, std::string* error) {
    if (::access(kTftpdProgram, X_OK) != 0) {
        if (error) *error = std::string(kTftpdProgram) + " is missing (package tftpd-hpa)";
        return nullptr;
    }
    // -L: stay in the foreground; -c: clients may create files; -p: no
    // checks beyond the file system's; -u root: keep the rights to the test's
    // folder; -s: the folder is the server's root.
    std::vector<std::string> args = {"in.tftpd",      "-L", "-c",         "-p", "-u", "root", "-a",
                                     address + ":69", "-s", root.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (error) *error = "fork failed";
        return nullptr;
    }
    if (pid == 0) {
        if (::setns(ns.Handle(), CLONE_NEWNET) != 0) ::_exit(126);
        ::execv(kTftpdProgram, argv.data());
        ::_exit(127);
    }
    std::unique_ptr<TftpdProcess> process(new TftpdProcess(pid));
    bool up = false;
    for (int i = 0; i < 150 && !up; ++i) {
        ns.Run([&] { up = UdpPortBound(address, 69); });
        if (!up) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                process->pid_ = -1;
                if (error) *error = "in.tftpd ended at once";
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!up) {
        if (error) *error = "in.tftpd did not bind port 69";
        return nullptr;
    }
    return process;
}

TftpdProcess::~TftpdProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace fakes
