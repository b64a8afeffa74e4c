#pragma once

// The transfer log "tp.log": one stamped line per warning, error and result
// of a transfer, appended. Every window's transfers write to the same file,
// so all writes go through one process-wide lock. Warnings wait in the log
// until the transfer's result or an error is written (or the log closes),
// then go out with it in one write of whole lines.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace device::tftp {

// The local time in the C asctime layout, "Sat Dec 12 16:28:11 2026\n"
// (English day and month names, day padded with a blank, line feed at the end).
std::string AsctimeStamp(std::time_t when);
std::string AsctimeStampNow();

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

class TransferLog {
public:
    TransferLog() = default;
    ~TransferLog() { Close(); }
    TransferLog(const TransferLog&) = delete;
    TransferLog& operator=(const TransferLog&) = delete;

    // Opens the file for appending (created when missing, content kept).
    // A link in its place is replaced by a new empty log, and the file it
    // names is neither read nor written. Anything else but a regular file is
    // refused, without waiting on it.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Writes "<stamp>  <level>: <text>\n" (the stamp without its line feed)
    // and returns that line; an unopened log only returns it. A "WARN" line
    // is held back until the next other line, Flush or Close.
    std::string Write(std::string_view level, std::string_view text);
    void Flush();

private:
    int fd_ = -1;
    std::string pending_;
};

}  // namespace device::tftp
