#include "platform/rights.h"

#include <sys/capability.h>
#include <sys/resource.h>

#include <array>

namespace platform {

bool DropFileAccessOverride() {
    cap_t caps = cap_get_proc();
    if (caps == nullptr) return false;
    const std::array<cap_value_t, 3> drop{CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    bool ok = true;
    for (const cap_flag_t flag : {CAP_EFFECTIVE, CAP_PERMITTED, CAP_INHERITABLE}) {
        ok = cap_set_flag(caps, flag, static_cast<int>(drop.size()), drop.data(), CAP_CLEAR) == 0 && ok;
    }
    ok = ok && cap_set_proc(caps) == 0;
    (void)cap_free(caps);
    return ok;
}

void DisableCoreDumps() {
    rlimit none{0, 0};
    (void)setrlimit(RLIMIT_CORE, &none);
}

}  // namespace platform
