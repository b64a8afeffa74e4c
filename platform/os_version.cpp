#include "platform/os_version.h"

#include <sys/utsname.h>

#include <cstdio>

namespace platform {

KernelVersion RunningKernelVersion() {
    KernelVersion v;
    utsname u{};
    if (uname(&u) == 0) {
        if (std::sscanf(u.release, "%d.%d", &v.major, &v.minor) < 2) v.minor = 0;
        if (v.major < 0) v.major = 0;
        if (v.minor < 0) v.minor = 0;
    }
    return v;
}

}  // namespace platform
