#include "tests/support/fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

Fifo::Fifo(std::filesystem::path path, std::chrono::milliseconds release_after) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (!made_) return;
    releaser_.Start([this, release_after](platform::StopToken stop) {
        if (!platform::SleepFor(stop, release_after)) return;
        read_end_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Opening the writing end without blocking succeeds only while a
        // reader has the pipe open (or waits in its open()).
        while (!stop.stop_requested()) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            platform::SleepFor(stop, std::chrono::milliseconds(20));
        }
    });
}

Fifo::~Fifo() {
    releaser_.Stop();
    if (read_end_ >= 0) ::close(read_end_);
    std::error_code ec;
    if (made_) std::filesystem::remove(path_, ec);
}

}  // namespace test_support
