#include "platform/regular_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/descriptor_range.h"

namespace platform {

namespace {

std::mutex g_hook_mutex;
std::shared_ptr<const FileStepHook> g_hook;

// Runs the hook, when one is set, outside its lock: a hook that waits holds
// back only the step it was called for.
void BeforeStep(FileStep step, const std::filesystem::path& path) {
    std::shared_ptr<const FileStepHook> hook;
    {
        std::lock_guard lock(g_hook_mutex);
        hook = g_hook;
    }
    if (hook && *hook) (*hook)(step, path);
}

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
    // Never waited on with select(): the numbers below FD_SETSIZE stay for
    // libmodbus.
    const int fd = KeepAboveSelectRange(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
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

// A new file beside `place`, under a name nobody has, for writing; its path
// in `made`. O_EXCL makes it, and follows no link. -1 with errno set when
// it cannot be made.
int CreateFileBeside(const std::filesystem::path& place, mode_t mode, std::filesystem::path& made) {
    const std::filesystem::path folder = place.has_parent_path() ? place.parent_path() : ".";
    const std::string name = place.filename().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = folder / (name + "." + RandomSuffix());
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0) {
            made = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

void SetFileStepHook(FileStepHook hook) {
    std::shared_ptr<const FileStepHook> made;
    if (hook) made = std::make_shared<const FileStepHook>(std::move(hook));
    std::lock_guard lock(g_hook_mutex);
    g_hook = std::move(made);
}

int OpenRegularFileForReading(const std::filesystem::path& path) { return OpenRegular(path, O_RDONLY); }

int OpenKeptFileForAppending(const std::filesystem::path& path) {
    const int fd = OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW);
    if (fd >= 0 || errno != ELOOP) return fd;
    // A link stands in the file's place: a new empty file of our own takes
    // it (rename replaces the link, never what it names), and the descriptor
    // of that file appends.
    std::filesystem::path made;
    const int fresh = CreateFileBeside(path, 0644, made);
    if (fresh < 0) return -1;
    const int fl = ::fcntl(fresh, F_GETFL);
    if (fl < 0 || ::fcntl(fresh, F_SETFL, fl | O_APPEND) != 0 || std::rename(made.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::close(fresh);
        ::unlink(made.c_str());
        errno = error;
        return -1;
    }
    return fresh;
}

std::optional<std::uint64_t> RegularFileSize(const std::filesystem::path& path) {
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    const int error = errno;
    ::close(fd);
    if (!known) {
        errno = error;
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

int FolderTakesNewFiles(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    std::string name = (folder / ".rigset-XXXXXX").string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(name.c_str());
    return 0;
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t limit, LinkInPlace links) {
    const int fd =
        links == LinkInPlace::kFollow ? OpenRegularFileForReading(path) : OpenRegular(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
        // O_NOFOLLOW refuses a link with ELOOP: it counts as no file.
        if (links == LinkInPlace::kReplace && errno == ELOOP) errno = ENOENT;
        return std::nullopt;
    }
    BeforeStep(FileStep::kRead, path);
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

ReplacingFileWriter::ReplacingFileWriter(std::filesystem::path target, LinkInPlace links)
    : target_(std::move(target)), links_(links) {}

ReplacingFileWriter::~ReplacingFileWriter() { Cancel(); }

bool ReplacingFileWriter::Open() {
    Cancel();
    failed_ = false;
    final_ = target_;
    if (links_ == LinkInPlace::kFollow) {
        // A link is followed: its target is the file replaced.
        std::error_code ec;
        final_ = std::filesystem::weakly_canonical(target_, ec);
        if (ec || final_.empty()) final_ = target_;
    }

    // The target's type, without opening it: O_PATH neither waits on a pipe
    // nor wakes a device. With O_NOFOLLOW a link is seen as a link.
    bool exists = false;
    mode_t mode = 0;
    const int probe = ::open(final_.c_str(), O_PATH | O_CLOEXEC | (links_ == LinkInPlace::kReplace ? O_NOFOLLOW : 0));
    if (probe >= 0) {
        struct stat st {};
        const bool status = ::fstat(probe, &st) == 0;
        CloseKeepingErrno(probe);
        if (!status) return false;
        if (!S_ISLNK(st.st_mode)) {
            // A link is replaced by a new file; anything else must be a
            // regular file that may be written.
            if (!S_ISREG(st.st_mode)) {
                errno = EINVAL;
                return false;
            }
            if (::access(final_.c_str(), W_OK) != 0) return false;
            exists = true;
            mode = st.st_mode & 07777;
        }
    } else if (errno != ENOENT) {
        return false;
    }

    // The new file beside the target.
    fd_ = CreateFileBeside(final_, 0666, temp_);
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
    BeforeStep(FileStep::kWrite, target_);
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
    BeforeStep(FileStep::kSync, target_);
    bool ok = ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok) BeforeStep(FileStep::kRename, target_);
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
