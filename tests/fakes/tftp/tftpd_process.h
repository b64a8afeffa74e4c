#pragma once

// Debian's TFTP server, in.tftpd (tftpd-hpa), started by a test inside a
// network namespace of its own making: it listens on one address, port 69,
// serves the files below `root` (as its root folder), and lets clients
// create and overwrite files there. The process is ended and reaped when the
// object goes.

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

#include "platform/net_namespace.h"

namespace fakes {

inline constexpr const char* kTftpdProgram = "/usr/sbin/in.tftpd";

class TftpdProcess {
public:
    // nullptr and a reason when the program is missing or does not come up
    // within a few seconds.
    static std::unique_ptr<TftpdProcess> Start(const platform::NetNamespace& ns, const std::string& address,
                                               const std::filesystem::path& root, std::string* error);
    ~TftpdProcess();
    TftpdProcess(const TftpdProcess&) = delete;
    TftpdProcess& operator=(const TftpdProcess&) = delete;

private:
    explicit TftpdProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
};

// Whether some socket of the calling thread's namespace is bound to UDP
// port `port` of the IPv4 `address` (read from /proc/thread-self/net/udp).
// Several servers of one namespace differ by address alone.
bool UdpPortBound(const std::string& address, int port);

}  // namespace fakes
