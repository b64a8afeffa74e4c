#include "platform/capabilities.h"

#include <sys/capability.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <string>

namespace platform {
namespace {

constexpr std::uint64_t Bit(int cap) { return std::uint64_t{1} << cap; }

struct CapFree {
    void operator()(cap_t caps) const { (void)cap_free(caps); }
};
using Caps = std::unique_ptr<std::remove_pointer_t<cap_t>, CapFree>;

// The capabilities of the running kernel: numbers 0 up to cap_max_bits() - 1.
int CapabilityCount() {
    const auto bits = static_cast<int>(cap_max_bits());
    return bits > 0 && bits <= 64 ? bits : 64;
}

std::uint64_t FlagBits(cap_t caps, cap_flag_t flag) {
    std::uint64_t bits = 0;
    for (int cap = 0; cap < CapabilityCount(); ++cap) {
        cap_flag_value_t value = CAP_CLEAR;
        if (cap_get_flag(caps, static_cast<cap_value_t>(cap), flag, &value) == 0 && value == CAP_SET) bits |= Bit(cap);
    }
    return bits;
}

cap_value_t Value(NetRight right) { return right == NetRight::kAdmin ? CAP_NET_ADMIN : CAP_NET_RAW; }

// No thread of the process holds an effective, permitted or inheritable
// capability (the ambient set is part of the other two). Each thread is
// asked by its id; without /proc only the calling thread's sets are known.
bool NoThreadHoldsAny() {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        const std::string name = task.path().filename().string();
        char* end = nullptr;
        const long tid = std::strtol(name.c_str(), &end, 10);
        if (end == name.c_str() || *end != '\0' || tid <= 0) continue;
        // A thread that has ended meanwhile cannot be asked and holds nothing.
        const Caps caps(cap_get_pid(static_cast<pid_t>(tid)));
        if (!caps) continue;
        if ((FlagBits(caps.get(), CAP_EFFECTIVE) | FlagBits(caps.get(), CAP_PERMITTED) |
             FlagBits(caps.get(), CAP_INHERITABLE)) != 0)
            return false;
    }
    return true;
}

}  // namespace

CapabilitySets ReadCapabilities() {
    CapabilitySets sets;
    if (const Caps caps(cap_get_proc()); caps) {
        sets.effective = FlagBits(caps.get(), CAP_EFFECTIVE);
        sets.permitted = FlagBits(caps.get(), CAP_PERMITTED);
        sets.inheritable = FlagBits(caps.get(), CAP_INHERITABLE);
    }
    for (int cap = 0; cap < CapabilityCount(); ++cap) {
        if (cap_get_bound(static_cast<cap_value_t>(cap)) == 1) sets.bounding |= Bit(cap);
        if (cap_get_ambient(static_cast<cap_value_t>(cap)) == 1) sets.ambient |= Bit(cap);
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
        if ((before.permitted & Bit(CAP_SETPCAP)) != 0) {
            if (const Caps caps(cap_get_proc()); caps) {
                const cap_value_t setpcap = CAP_SETPCAP;
                (void)cap_set_flag(caps.get(), CAP_EFFECTIVE, 1, &setpcap, CAP_SET);
                (void)cap_set_proc(caps.get());
            }
        }
        for (int cap = 0; cap < CapabilityCount(); ++cap) {
            if ((before.bounding & Bit(cap)) == 0 || (keep_in_bounding & Bit(cap)) != 0) continue;
            (void)cap_drop_bound(static_cast<cap_value_t>(cap));
        }
    }
    // An older kernel without ambient capabilities has none to clear.
    (void)cap_reset_ambient();
    if (const Caps none(cap_init()); none) (void)cap_set_proc(none.get());

    const CapabilitySets after = ReadCapabilities();
    // A thread started before (a library's) keeps its own sets: the drop has
    // failed then.
    result.dropped = (after.effective | after.permitted | after.inheritable | after.ambient) == 0 && NoThreadHoldsAny();
    result.bounding_narrowed = (after.bounding & ~keep_in_bounding) == 0;
    return result;
}

bool KeepOnlyNetRights(std::initializer_list<NetRight> rights) {
    const Caps now(cap_get_proc());
    const Caps next(cap_init());
    if (!now || !next) return false;
    for (const NetRight right : rights) {
        const cap_value_t value = Value(right);
        cap_flag_value_t held = CAP_CLEAR;
        if (cap_get_flag(now.get(), value, CAP_PERMITTED, &held) != 0) return false;
        if (held == CAP_SET && cap_set_flag(next.get(), CAP_PERMITTED, 1, &value, CAP_SET) != 0) return false;
    }
    // The ambient set goes with the inheritable one; clearing it first also
    // covers a kernel that keeps it apart.
    if (CAP_AMBIENT_SUPPORTED() && cap_reset_ambient() != 0) return false;
    return cap_set_proc(next.get()) == 0;
}

bool RaiseNetRight(NetRight right) {
    const Caps caps(cap_get_proc());
    if (!caps) return false;
    const cap_value_t value = Value(right);
    cap_flag_value_t permitted = CAP_CLEAR;
    if (cap_get_flag(caps.get(), value, CAP_PERMITTED, &permitted) != 0 || permitted != CAP_SET) return false;
    if (cap_clear_flag(caps.get(), CAP_EFFECTIVE) != 0) return false;
    if (cap_set_flag(caps.get(), CAP_EFFECTIVE, 1, &value, CAP_SET) != 0) return false;
    return cap_set_proc(caps.get()) == 0;
}

std::optional<FileCapabilities> ReadFileCapabilities(const std::filesystem::path& file) {
    const Caps caps(cap_get_file(file.c_str()));
    if (!caps) return std::nullopt;
    FileCapabilities result;
    result.permitted = FlagBits(caps.get(), CAP_PERMITTED);
    result.inheritable = FlagBits(caps.get(), CAP_INHERITABLE);
    // libcap shows the file's effective flag as an effective set that
    // repeats the others.
    result.effective = FlagBits(caps.get(), CAP_EFFECTIVE) != 0;
    return result;
}

}  // namespace platform
