#include "cli/output/descriptor_buffer.h"

#include <unistd.h>

#include <cerrno>

namespace cli {

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

DescriptorBuffer::~DescriptorBuffer() { (void)Drain(); }

bool DescriptorBuffer::Drain() {
    const char* at = pbase();
    const char* const end = pptr();
    while (at < end && error_ == 0) {
        const ssize_t written = ::write(fd_, at, static_cast<std::size_t>(end - at));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error_ = written < 0 ? errno : EIO;
            if (on_failure_) on_failure_(error_);
            break;
        }
        at += written;
    }
    // What could not be written is dropped: the run fails for it.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() { return Drain() ? 0 : -1; }

}  // namespace cli
