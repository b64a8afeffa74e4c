#include "platform/os_version.h"

#include <sys/utsname.h>

#include <charconv>
#include <cstring>

namespace platform {

namespace {

// Reads the decimal number at `p`; a number too large for an int, or none,
// gives 0. Returns the position after the digits.
const char* ReadNumber(const char* p, const char* end, int& out) {
    const auto [next, error] = std::from_chars(p, end, out);
    if (error != std::errc{}) out = 0;
    return next;
}

}  // namespace

KernelVersion RunningKernelVersion() {
    KernelVersion v;
    utsname u{};
    if (uname(&u) == 0) {
        const char* p = u.release;
        const char* end = u.release + ::strnlen(u.release, sizeof u.release);
        p = ReadNumber(p, end, v.major);
        if (p < end && *p == '.') ReadNumber(p + 1, end, v.minor);
        if (v.major < 0) v.major = 0;
        if (v.minor < 0) v.minor = 0;
    }
    return v;
}

}  // namespace platform
