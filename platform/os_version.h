#pragma once

// Version numbers of the running operating system.

namespace platform {

struct KernelVersion {
    int major = 0;
    int minor = 0;
};

// Major and minor number of the running kernel (uname); 0.0 when unknown.
KernelVersion RunningKernelVersion();

}  // namespace platform
