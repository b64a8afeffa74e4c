#include "cli/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/regular_file.h"
#include "platform/udp_socket.h"

namespace cli {

std::string FolderWriteProblem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return platform::ErrorNumberText(errno);
    if (!S_ISDIR(st.st_mode)) return platform::ErrorNumberText(ENOTDIR);
    // The folder's mode bits do not say it all (root, a read-only mount, a
    // folder of /proc): a file is made and removed again.
    std::string name = path;
    if (name.empty() || name.back() != '/') name += '/';
    name += ".rigset-cli-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return platform::ErrorNumberText(errno);
    ::close(fd);
    ::unlink(buffer.data());
    return {};
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
    const int fd = platform::OpenRegularFileForReading(path);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!known) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace cli
