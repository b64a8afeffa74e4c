#pragma once

// Files that a person names (in a file dialog, or by putting something in
// the place of a file the program keeps), opened without ever waiting in
// open(): only a regular file is taken. A named pipe, a device or a folder is
// refused: a pipe's open() would wait for its other end, a device's may wait
// or act, and neither is a file the program reads or writes.
//
// Opening: open() with O_NONBLOCK (a pipe or device then returns at once),
// the type checked on the descriptor with fstat(), and O_NONBLOCK cleared
// again on a regular file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A descriptor for reading, or -1 with errno set (EINVAL for a file that is
// not a regular one).
int OpenRegularFileForReading(const std::filesystem::path& path);

// A descriptor that appends, the file created (0644 less the umask) when
// missing; -1 with errno set as above.
int OpenRegularFileForAppending(const std::filesystem::path& path);

// The first `limit` bytes of a regular file (all when it is shorter);
// nothing when it cannot be opened or read, or is no regular file (errno
// then as above: ENOENT for a missing file).
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t limit);

// Writes a file whole or not at all. The bytes go into a new file beside
// the target, which takes the target's place when Commit() has written and
// synced every byte; until then, and after a failure, the target stays as it
// was. The target must be missing or a regular file that may be written: a
// pipe, a device or a folder is refused by Open() and left untouched. A link
// to a regular file has its target replaced, and a replaced file keeps its
// permission bits; a new one gets 0666 less the umask. The unfinished file
// is removed when the writer ends without a commit.
class ReplacingFileWriter {
public:
    explicit ReplacingFileWriter(std::filesystem::path target);
    ~ReplacingFileWriter();
    ReplacingFileWriter(const ReplacingFileWriter&) = delete;
    ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

    // Checks the target and makes the new file. False, with errno set
    // (EINVAL for a target that is no regular file), when either fails.
    bool Open();
    // Appends bytes; false when any of them could not be written (and every
    // later call fails too).
    bool Write(std::string_view bytes);
    // Syncs the new file and puts it in the target's place; false when that
    // failed (the target then stays as it was).
    bool Commit();
    // Drops the new file; the target stays as it was.
    void Cancel();

private:
    std::filesystem::path target_;
    std::filesystem::path final_;  // the target, links followed
    std::filesystem::path temp_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace platform
