#include "platform/helper_process.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

namespace platform {

bool PrepareHelperProcess() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the helper has one thread, and this is its first step
    if (clearenv() != 0) return false;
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
    return true;
}

bool KeepOnlyNetRight(NetRight right) {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const std::uint32_t keep = 1u << (right == NetRight::kAdmin ? CAP_NET_ADMIN : CAP_NET_RAW);
    // What there was of the one right stays; nothing is gained.
    const std::uint32_t effective = data[0].effective & keep;
    const std::uint32_t permitted = data[0].permitted & keep;
    for (auto& d : data) d = __user_cap_data_struct{};
    data[0].effective = effective;
    data[0].permitted = permitted;
    if (syscall(SYS_capset, &header, data) != 0) return false;
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
}

void LogAddedAddress(std::uint32_t uid, const std::string& adapter, int interface_index, Ipv4 address) {
    openlog("rigset-net-helper", LOG_PID, LOG_AUTHPRIV);
    syslog(LOG_NOTICE, "uid %u added %s/24 to %s (index %d)", static_cast<unsigned>(uid), FormatIpv4(address).c_str(),
           adapter.c_str(), interface_index);
    closelog();
}

}  // namespace platform
