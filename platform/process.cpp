#include "platform/process.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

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
