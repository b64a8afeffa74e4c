#include "device/tftp/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device::tftp {

namespace {

int OpenRegular(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    // Regular files ignore the switch; it goes so that the descriptor reads
    // and writes as any other.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int OpenRegularFileForReading(const std::filesystem::path& path) { return OpenRegular(path, O_RDONLY); }

int OpenRegularFileForAppending(const std::filesystem::path& path) {
    return OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT);
}

}  // namespace device::tftp
