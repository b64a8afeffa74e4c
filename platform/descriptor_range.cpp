#include "platform/descriptor_range.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int KeepAboveSelectRange(int fd) {
    if (fd < 0 || fd >= FD_SETSIZE) return fd;
    const int error = errno;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, FD_SETSIZE);
    if (moved < 0) {
        errno = error;
        return fd;
    }
    ::close(fd);
    errno = error;
    return moved;
}

bool InSelectRange(int fd) { return fd >= 0 && fd < FD_SETSIZE; }

}  // namespace platform
