#pragma once

// Small socket services for code that holds a socket descriptor it did not
// open itself (a library's connection, a listening socket): shutting it down
// from another thread, closing it, waiting on several at once.

#include <cstdint>
#include <span>

namespace platform {

// Shuts both directions of the socket down, so that a call blocked on it in
// another thread returns at once and every later call on it fails. The
// descriptor stays open; its owner still closes it. False on a bad descriptor.
bool ShutdownSocket(int fd);

// Closes the descriptor; negative values are ignored.
void CloseSocket(int fd);

// A new TCP socket over IPv4 without delay on small writes and in
// non-blocking mode, or -1 (errno set).
int OpenTcpSocket();

// Connects the socket to address:port (address in network byte order). Waits
// at most timeout_ms milliseconds, and ends at once when `wake_fd` (when not
// negative) becomes readable or the socket is shut down from another thread.
// 0 when connected, otherwise an error number (ETIMEDOUT on time-out,
// ECANCELED when woken).
int ConnectTcp(int fd, std::uint32_t address, int port, int timeout_ms, int wake_fd);

// How long ago the kernel received the last acknowledgement on a TCP socket,
// in milliseconds: on a socket just connected, since the peer answered the
// connection request. Counted in the kernel's clock ticks (up to 10 ms);
// -1 when the kernel does not say.
int MillisecondsSinceAckReceived(int fd);

// Sends all of `bytes` on a connected socket, waiting at most timeout_ms
// milliseconds for room in its buffer at a time: the count sent, or -1.
int SendBytes(int fd, std::span<const std::uint8_t> bytes, int timeout_ms);

// The local port the socket is bound to, or -1.
int SocketLocalPort(int fd);

// Waits until one of the descriptors can be read (or is closed by its peer),
// at most timeout_ms milliseconds (negative: no limit). ready[i] is set to 1
// for each readable descriptor and 0 for the others; negative descriptors are
// skipped. Returns the number of readable descriptors, 0 on time-out or on an
// interrupted wait, -1 on failure.
int WaitReadable(std::span<const int> fds, std::span<std::uint8_t> ready, int timeout_ms);

// A descriptor that another thread can make readable to end a WaitReadable at
// once.
class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    bool Valid() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Makes the descriptor readable (from any thread).
    void Signal();
    // Makes it unreadable again.
    void Clear();

private:
    int fd_ = -1;
};

}  // namespace platform
