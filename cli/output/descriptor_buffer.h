#pragma once

// Standard output as the results' stream: a buffer over a file descriptor
// that keeps the error number of its first failed write (ENOSPC on a full
// disk, EIO, EBADF for a closed descriptor, EPIPE for a reader that went
// away), for the run to end with a failure when its results were lost.

#include <array>
#include <functional>
#include <streambuf>

namespace cli {

class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // 0 while every write succeeded.
    int Error() const { return error_; }
    // Called with the error number of the first failed write, on the
    // writing thread.
    void SetOnFailure(std::function<void(int)> on_failure) { on_failure_ = std::move(on_failure); }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes what the buffer holds; false on a failure (kept in error_).
    bool Drain();

    int fd_;
    int error_ = 0;
    std::function<void(int)> on_failure_;
    std::array<char, 65536> buffer_{};
};

}  // namespace cli
