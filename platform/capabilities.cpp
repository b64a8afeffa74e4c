#include "platform/capabilities.h"

#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// Capability numbers run from 0 up to the kernel's last one; the calls below
// answer EINVAL beyond it.
constexpr int kMaxCapabilities = 64;

constexpr std::uint64_t Bit(int cap) { return std::uint64_t{1} << cap; }

bool GetSets(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    return syscall(SYS_capget, &header, data) == 0;
}

bool SetSets(std::uint64_t effective, std::uint64_t permitted, std::uint64_t inheritable) {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) {
        const int shift = 32 * i;
        data[i].effective = static_cast<std::uint32_t>(effective >> shift);
        data[i].permitted = static_cast<std::uint32_t>(permitted >> shift);
        data[i].inheritable = static_cast<std::uint32_t>(inheritable >> shift);
    }
    return syscall(SYS_capset, &header, data) == 0;
}

// No thread of the process holds an effective, permitted, inheritable or
// ambient capability, as far as /proc shows them (without /proc, only the
// calling thread's sets are known).
bool NoThreadHoldsAny() {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        // A thread that has ended meanwhile has no file left.
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            for (const char* name : {"CapInh:", "CapPrm:", "CapEff:", "CapAmb:"}) {
                if (line.rfind(name, 0) != 0) continue;
                if (line.find_first_not_of("0 \t", std::char_traits<char>::length(name)) != std::string::npos)
                    return false;
            }
        }
    }
    return true;
}

}  // namespace

CapabilitySets ReadCapabilities() {
    CapabilitySets sets;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (GetSets(data)) {
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) {
            const int shift = 32 * i;
            sets.effective |= std::uint64_t{data[i].effective} << shift;
            sets.permitted |= std::uint64_t{data[i].permitted} << shift;
            sets.inheritable |= std::uint64_t{data[i].inheritable} << shift;
        }
    }
    for (int cap = 0; cap < kMaxCapabilities; ++cap) {
        const int bounding = prctl(PR_CAPBSET_READ, cap, 0, 0, 0);
        if (bounding < 0) break;
        if (bounding == 1) sets.bounding |= Bit(cap);
        if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, cap, 0, 0) == 1) sets.ambient |= Bit(cap);
    }
    return sets;
}

CapabilityDrop DropCapabilitiesOfUser(std::uint64_t keep_in_bounding) {
    CapabilityDrop result;
    if (getuid() == 0) return result;
    const CapabilitySets before = ReadCapabilities();
    result.held = (before.effective | before.permitted | before.inheritable | before.ambient) != 0;
    if (!result.held) return result;

    // The bounding set first: removing from it needs CAP_SETPCAP in effect,
    // which only a permitted CAP_SETPCAP can give.
    if ((before.bounding & ~keep_in_bounding) != 0) {
        if ((before.permitted & Bit(CAP_SETPCAP)) != 0)
            (void)SetSets(before.effective | Bit(CAP_SETPCAP), before.permitted, before.inheritable);
        for (int cap = 0; cap < kMaxCapabilities; ++cap) {
            if ((before.bounding & Bit(cap)) == 0 || (keep_in_bounding & Bit(cap)) != 0) continue;
            (void)prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
        }
    }
    // An older kernel without ambient capabilities has none to clear.
    (void)prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    (void)SetSets(0, 0, 0);

    const CapabilitySets after = ReadCapabilities();
    // A thread started before (a library's) keeps its own sets: the drop has
    // failed then.
    result.dropped = (after.effective | after.permitted | after.inheritable | after.ambient) == 0 && NoThreadHoldsAny();
    result.bounding_narrowed = (after.bounding & ~keep_in_bounding) == 0;
    return result;
}

}  // namespace platform
