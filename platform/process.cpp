#include "platform/process.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

bool HasNetworkCapabilities() {
    constexpr int kCapNetAdmin = 12;
    constexpr int kCapNetRaw = 13;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) != 0) continue;
        std::uint64_t caps = 0;
        try {
            caps = std::stoull(line.substr(7), nullptr, 16);
        } catch (const std::exception&) {
            return false;
        }
        return (caps >> kCapNetAdmin & 1) && (caps >> kCapNetRaw & 1);
    }
    return false;
}

void RaiseProcessPriority() {
    // High priority is a nice value of -10.
    (void)setpriority(PRIO_PROCESS, 0, -10);
}

void RaiseThreadPriority() {
    // On Linux the nice value of a thread id applies to that thread only.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -15);
}

void ExitProcessNow(int code) { _exit(code); }

}  // namespace platform
