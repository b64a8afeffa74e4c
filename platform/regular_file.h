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
//
// A symbolic link in the place of a file is followed where a person chose the
// file. A file that the program keeps (in its own folder or the user's) is
// never written through a link: the program may run with more rights than
// whoever put the link there, so the link is replaced by a file of the
// program's own, and the file it names is neither opened nor changed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a write does with a symbolic link in the place of its file.
enum class LinkInPlace {
    kFollow,   // writes the file the link names (a file a person chose)
    kReplace,  // replaces the link itself (a file the program keeps)
};

// A descriptor for reading, or -1 with errno set (EINVAL for a file that is
// not a regular one).
int OpenRegularFileForReading(const std::filesystem::path& path);

// A descriptor that appends to a file the program keeps, the file created
// (0644 less the umask) when missing. A link in its place is replaced by a
// new empty file, and the file it names is never opened. -1 with errno set
// as above.
int OpenKeptFileForAppending(const std::filesystem::path& path);

// The first `limit` bytes of a regular file (all when it is shorter);
// nothing when it cannot be opened or read, or is no regular file (errno
// then as above: ENOENT for a missing file). With LinkInPlace::kReplace, for
// a file about to be rewritten, a link in its place counts as a missing file
// and what it names is not read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::size_t limit,
                                           LinkInPlace links = LinkInPlace::kFollow);

// The size of a regular file, opened without waiting; nothing (errno set as
// above) when it cannot be opened as one.
std::optional<std::uint64_t> RegularFileSize(const std::filesystem::path& path);

// 0 when a new file can be made in `folder` (one is made there and removed
// again: the mode bits do not say it for root, a read-only mount or a folder
// of /proc); else the error number (ENOENT, ENOTDIR, EACCES, EROFS, ...).
int FolderTakesNewFiles(const std::filesystem::path& folder);

// Writes a file whole or not at all. The bytes go into a new file beside
// the target, which takes the target's place when Commit() has written and
// synced every byte; until then, and after a failure, the target stays as it
// was. The target must be missing or a regular file that may be written: a
// pipe, a device or a folder is refused by Open() and left untouched. A link
// in the target's place is followed to a regular file, which is replaced
// (LinkInPlace::kFollow), or is itself replaced, whatever it names, which
// stays as it was (LinkInPlace::kReplace). A replaced file keeps its
// permission bits; a new one, also one in a link's place, gets 0666 less the
// umask. The unfinished file is removed when the writer ends without a
// commit.
class ReplacingFileWriter {
public:
    explicit ReplacingFileWriter(std::filesystem::path target, LinkInPlace links = LinkInPlace::kFollow);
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
    LinkInPlace links_;
    std::filesystem::path final_;  // the file replaced: the target, a link followed with kFollow
    std::filesystem::path temp_;
    int fd_ = -1;
    bool failed_ = false;
};

// The steps of the calls above that may wait on a slow disk (a USB stick, a
// network folder): a read of ReadRegularFile, and a writer's write, sync and
// rename.
enum class FileStep { kRead, kWrite, kSync, kRename };

// Called before each such step with the step and the file it works on (for
// a writer: the target). Tests use it to make a folder as slow as they need;
// the program sets none. An empty function removes it. The hook runs on the
// thread that does the step.
using FileStepHook = std::function<void(FileStep, const std::filesystem::path&)>;
void SetFileStepHook(FileStepHook hook);

}  // namespace platform
