#pragma once

// Opening the files of a transfer without ever waiting in open(): only a
// regular file is taken. A named pipe, a device or a folder is refused (a
// pipe's open() would otherwise wait for a writer, and a folder or a device
// is no firmware file and no log).

#include <filesystem>

namespace device::tftp {

// A descriptor for reading, or -1 with errno set (EINVAL for a file that is
// not a regular one).
int OpenRegularFileForReading(const std::filesystem::path& path);

// A descriptor that appends, the file created (0644 less the umask) when
// missing; -1 with errno set as above.
int OpenRegularFileForAppending(const std::filesystem::path& path);

}  // namespace device::tftp
