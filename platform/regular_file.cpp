#include "platform/regular_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Whether `fd` is a regular file, its status in `st`; otherwise errno says
// why (EINVAL for any other kind of file). The descriptor stays open.
bool IsRegular(int fd, struct stat& st) {
    if (::fstat(fd, &st) != 0) return false;
    if (S_ISREG(st.st_mode)) return true;
    errno = EINVAL;
    return false;
}

// Closes `fd` and keeps errno as it was.
void CloseKeepingErrno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

int OpenRegular(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    if (!IsRegular(fd, st)) {
        CloseKeepingErrno(fd);
        return -1;
    }
    // Regular files ignore the switch; it goes so that the descriptor reads
    // and writes as any other.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

// Six letters or digits for a file name of our own.
std::string RandomSuffix() {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix.push_back(kLetters[pick(source)]);
    return suffix;
}

}  // namespace

int OpenRegularFileForReading(const std::filesystem::path& path) { return OpenRegular(path, O_RDONLY); }

int OpenRegularFileForAppending(const std::filesystem::path& path) {
    return OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT);
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t limit) {
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    std::array<char, 65536> buffer{};
    bool ok = true;
    while (bytes.size() < limit) {
        const std::size_t want = std::min(buffer.size(), limit - bytes.size());
        const ssize_t n = ::read(fd, buffer.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

// ---- ReplacingFileWriter ------------------------------------------------------------------

ReplacingFileWriter::ReplacingFileWriter(std::filesystem::path target) : target_(std::move(target)) {}

ReplacingFileWriter::~ReplacingFileWriter() { Cancel(); }

bool ReplacingFileWriter::Open() {
    Cancel();
    failed_ = false;
    // A link is followed: its target is the file replaced.
    std::error_code ec;
    final_ = std::filesystem::weakly_canonical(target_, ec);
    if (ec || final_.empty()) final_ = target_;

    // The target's type, without opening it: O_PATH neither waits on a pipe
    // nor wakes a device.
    bool exists = false;
    mode_t mode = 0;
    const int probe = ::open(final_.c_str(), O_PATH | O_CLOEXEC);
    if (probe >= 0) {
        struct stat st {};
        const bool regular = IsRegular(probe, st);
        CloseKeepingErrno(probe);
        if (!regular) return false;
        // A file that may not be written is not replaced either.
        if (::access(final_.c_str(), W_OK) != 0) return false;
        exists = true;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    // The new file beside the target, under a name nobody has: O_EXCL makes
    // it, and follows no link.
    const std::filesystem::path folder = final_.has_parent_path() ? final_.parent_path() : ".";
    const std::string name = final_.filename().string();
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::filesystem::path candidate = folder / (name + "." + RandomSuffix());
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = candidate;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (fd_ < 0) return false;
    if (exists && ::fchmod(fd_, mode) != 0) {
        const int error = errno;
        Cancel();
        errno = error;
        return false;
    }
    return true;
}

bool ReplacingFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReplacingFileWriter::Commit() {
    if (fd_ < 0 || failed_) {
        Cancel();
        return false;
    }
    bool ok = ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && std::rename(temp_.c_str(), final_.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temp_.c_str());
        errno = error;
    }
    temp_.clear();
    return ok;
}

void ReplacingFileWriter::Cancel() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace platform
