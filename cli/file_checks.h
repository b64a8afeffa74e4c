#pragma once

// Checks of the files and folders a command names, made before any device is
// contacted: the reason a folder cannot take the files of an export, and
// whether a firmware file holds anything.

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// Empty when `path` is a folder in which a new file can be made (a file is
// made there and removed again); else the system's reason ("No such file or
// directory", "Permission denied", "Read-only file system", ...).
std::string FolderWriteProblem(const std::string& path);

// The size of a regular file, opened without waiting; nothing when it cannot
// be opened as one.
std::optional<std::uint64_t> RegularFileSize(const std::string& path);

}  // namespace cli
