#include "device/tftp/transfer_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unistd.h>

#include "platform/regular_file.h"

namespace device::tftp {

namespace {

// One lock for every transfer log of the process: two windows may transfer
// at the same time.
std::mutex& LogFileMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

std::string AsctimeStamp(std::time_t when) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    if (localtime_r(&when, &t) == nullptr) return "??? ??? ?? ??:??:?? ????\n";
    const int wday = (t.tm_wday >= 0 && t.tm_wday < 7) ? t.tm_wday : 0;
    const int mon = (t.tm_mon >= 0 && t.tm_mon < 12) ? t.tm_mon : 0;
    return Format("%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[wday], kMonths[mon], t.tm_mday, t.tm_hour, t.tm_min,
                  t.tm_sec, 1900 + t.tm_year);
}

std::string AsctimeStampNow() { return AsctimeStamp(std::time(nullptr)); }

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        // Same format and arguments as the measuring call above: it fits.
        (void)std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

bool TransferLog::Open(const std::filesystem::path& path) {
    Close();
    fd_ = platform::OpenKeptFileForAppending(path);
    return fd_ >= 0;
}

void TransferLog::Close() {
    if (fd_ < 0) return;
    Flush();
    // The transfer log is a record beside the transfer: a line that cannot
    // be written loses that line only, never the transfer.
    (void)::close(fd_);
    fd_ = -1;
}

void TransferLog::Flush() {
    if (fd_ < 0 || pending_.empty()) return;
    std::lock_guard lock(LogFileMutex());
    std::string_view rest = pending_;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    pending_.clear();
}

std::string TransferLog::Write(std::string_view level, std::string_view text) {
    std::string line = AsctimeStampNow();
    line.back() = ' ';
    line += ' ';
    line += level;
    line += ": ";
    line += text;
    line += '\n';
    if (fd_ >= 0) {
        pending_ += line;
        if (level != "WARN") Flush();
    }
    return line;
}

}  // namespace device::tftp
