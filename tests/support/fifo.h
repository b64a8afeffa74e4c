#pragma once

// A named pipe in a test's folder. Code that blocks in open() on it is
// released after `release_after`: from then on the pipe is held open for
// reading (a writer goes on, its lines kept in the pipe) and opened for
// writing again and again (a reader goes on and sees an empty file). Code
// that waits on the pipe fails its test instead of hanging it. The
// releasing thread ends with the object.

#include <chrono>
#include <filesystem>

#include "platform/worker.h"

namespace test_support {

class Fifo {
public:
    Fifo(std::filesystem::path path, std::chrono::milliseconds release_after);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    bool Made() const { return made_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool made_ = false;
    int read_end_ = -1;  // the releasing thread's, until it ends
    platform::Worker releaser_;
};

}  // namespace test_support
