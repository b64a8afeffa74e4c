#include "bench/cli/tftp_devices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <map>
#include <thread>

#include "platform/descriptor_range.h"

namespace bench_cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kWriteRequest = 2;
constexpr std::uint16_t kData = 3;
constexpr std::uint16_t kAck = 4;
constexpr std::uint16_t kError = 5;
constexpr std::size_t kBlock = 512;
// The last acknowledgement goes again after a second without the next
// block, at most this many times; then the transfer is given up.
constexpr std::chrono::seconds kResendAfter{1};
constexpr int kResends = 5;

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

std::array<std::uint8_t, 4> Ack(std::uint16_t block) {
    return {0, kAck, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block & 0xff)};
}

// An ERROR packet: code and message.
std::string ErrorPacket(std::uint16_t code, const char* message) {
    std::string p{'\0', static_cast<char>(kError), '\0', static_cast<char>(code)};
    p += message;
    p += '\0';
    return p;
}

// A UDP socket of the device's: non-blocking, on its link, above select()'s
// range (the Modbus links of this process need the numbers below it).
int DeviceSocket(const TftpDevice& device, std::uint16_t port, std::string& error) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    fd = platform::KeepAboveSelectRange(fd);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (::inet_pton(AF_INET, device.ip.c_str(), &at.sin_addr) != 1 ||
        ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, device.link.c_str(),
                     static_cast<socklen_t>(device.link.size())) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        error = device.ip + ":" + std::to_string(port) + " on " + device.link + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

struct TftpDevices::Worker {
    struct Transfer {
        int file = -1;
        std::uint16_t acked = 0;  // the last block acknowledged
        Clock::time_point heard;
        int resends = 0;
    };

    std::vector<TftpDevice> devices;
    std::map<int, std::size_t> listeners;  // socket, device
    std::map<int, Transfer> transfers;     // socket, its transfer
    int epoll = -1;
    int stop = -1;
    std::thread thread;

    ~Worker() {
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(stop, &one, sizeof one);
            thread.join();
        }
        for (const auto& [fd, device] : listeners) ::close(fd);
        for (const auto& [fd, transfer] : transfers) End(fd, transfer);
        if (epoll >= 0) ::close(epoll);
        if (stop >= 0) ::close(stop);
    }

    static void End(int fd, const Transfer& transfer) {
        ::close(fd);
        if (transfer.file >= 0) ::close(transfer.file);
    }

    bool Open(std::string& error) {
        epoll = ::epoll_create1(EPOLL_CLOEXEC);
        stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (epoll < 0 || stop < 0) {
            error = std::string("epoll: ") + std::strerror(errno);
            return false;
        }
        epoll = platform::KeepAboveSelectRange(epoll);
        stop = platform::KeepAboveSelectRange(stop);
        if (!Watch(stop)) {
            error = std::string("epoll: ") + std::strerror(errno);
            return false;
        }
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const int fd = DeviceSocket(devices[i], 69, error);
            if (fd < 0) return false;
            listeners[fd] = i;
            if (!Watch(fd)) {
                error = std::string("epoll: ") + std::strerror(errno);
                return false;
            }
        }
        return true;
    }

    bool Watch(int fd) const {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e) == 0;
    }

    void Run() {
        std::array<epoll_event, 64> ready{};
        for (;;) {
            const int n = ::epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), 200);
            for (int i = 0; i < n; ++i) {
                const int fd = ready[static_cast<std::size_t>(i)].data.fd;
                if (fd == stop) return;
                if (const auto l = listeners.find(fd); l != listeners.end()) {
                    Requests(fd, l->second);
                } else if (transfers.count(fd) != 0) {
                    Blocks(fd);
                }
            }
            Resend();
        }
    }

    // Write requests on a device's port 69.
    void Requests(int fd, std::size_t device) {
        std::array<std::uint8_t, 1024> packet{};
        for (;;) {
            sockaddr_in from{};
            socklen_t from_size = sizeof from;
            const ssize_t got =
                ::recvfrom(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_size);
            if (got < 0) return;
            if (got < 4) continue;
            const std::string reply = Request(device, packet.data(), static_cast<std::size_t>(got), from);
            if (!reply.empty()) {
                (void)::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), from_size);
            }
        }
    }

    // Starts the transfer of a write request, answered from a new port;
    // anything else gets an ERROR back from port 69.
    std::string Request(std::size_t device, const std::uint8_t* packet, std::size_t size, const sockaddr_in& from) {
        if (Get16(packet) != kWriteRequest) return ErrorPacket(4, "Illegal TFTP operation");
        const char* text = reinterpret_cast<const char*>(packet + 2);
        const std::size_t name_size = ::strnlen(text, size - 2);
        if (name_size == 0 || name_size == size - 2) return ErrorPacket(4, "Illegal TFTP operation");
        const std::string name(text, name_size);
        if (name.find('/') != std::string::npos || name == "." || name == "..") {
            return ErrorPacket(2, "Access violation");
        }
        const std::string path = (devices[device].root / name).string();
        int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0) return ErrorPacket(2, "Access violation");
        file = platform::KeepAboveSelectRange(file);
        std::string error;
        const int fd = DeviceSocket(devices[device], 0, error);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 || !Watch(fd)) {
            if (fd >= 0) ::close(fd);
            ::close(file);
            return ErrorPacket(0, "Server error");
        }
        Transfer& t = transfers[fd];
        t.file = file;
        t.heard = Clock::now();
        const auto ack = Ack(0);
        (void)::send(fd, ack.data(), ack.size(), 0);
        return {};
    }

    // DATA blocks of a transfer (its socket is connected to the client's
    // port: the kernel keeps others' packets away).
    void Blocks(int fd) {
        std::array<std::uint8_t, 4 + kBlock + 64> packet{};
        for (;;) {
            const ssize_t got = ::recv(fd, packet.data(), packet.size(), 0);
            if (got < 0) return;
            auto it = transfers.find(fd);
            if (it == transfers.end()) return;
            Transfer& t = it->second;
            if (got < 4) continue;
            const std::uint16_t opcode = Get16(packet.data());
            if (opcode == kError) {
                Close(fd);
                return;
            }
            if (opcode != kData) continue;
            const std::uint16_t block = Get16(packet.data() + 2);
            const auto payload = static_cast<std::size_t>(got) - 4;
            if (block == static_cast<std::uint16_t>(t.acked + 1)) {
                if (::write(t.file, packet.data() + 4, payload) != static_cast<ssize_t>(payload)) {
                    const std::string error = ErrorPacket(3, "Disk full or allocation exceeded");
                    (void)::send(fd, error.data(), error.size(), 0);
                    Close(fd);
                    return;
                }
                t.acked = block;
            } else if (block != t.acked) {
                continue;
            }
            // The block just written, or one already acknowledged whose
            // acknowledgement was lost.
            const auto ack = Ack(block);
            (void)::send(fd, ack.data(), ack.size(), 0);
            t.heard = Clock::now();
            t.resends = 0;
            if (payload < kBlock && block == t.acked) {
                Close(fd);
                return;
            }
        }
    }

    void Close(int fd) {
        const auto it = transfers.find(fd);
        if (it == transfers.end()) return;
        (void)::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
        End(fd, it->second);
        transfers.erase(it);
    }

    void Resend() {
        const auto now = Clock::now();
        std::vector<int> ended;
        for (auto& [fd, t] : transfers) {
            if (now - t.heard < kResendAfter) continue;
            if (++t.resends > kResends) {
                ended.push_back(fd);
                continue;
            }
            t.heard = now;
            const auto ack = Ack(t.acked);
            (void)::send(fd, ack.data(), ack.size(), 0);
        }
        for (const int fd : ended) Close(fd);
    }
};

TftpDevices::TftpDevices() = default;

TftpDevices::~TftpDevices() = default;

bool TftpDevices::Start(const platform::NetNamespace& ns, const std::vector<TftpDevice>& devices, int threads,
                        std::string& error) {
    threads = std::max(1, threads);
    for (int w = 0; w < threads; ++w) {
        auto worker = std::make_unique<Worker>();
        for (std::size_t i = static_cast<std::size_t>(w); i < devices.size(); i += static_cast<std::size_t>(threads)) {
            worker->devices.push_back(devices[i]);
        }
        std::promise<std::string> opened;
        auto result = opened.get_future();
        Worker* raw = worker.get();
        worker->thread = std::thread([raw, &ns, &opened] {
            platform::NetNamespace::Scope in_devices(ns);
            std::string why;
            if (!in_devices.Entered()) {
                opened.set_value("the devices' network namespace could not be entered");
                return;
            }
            if (!raw->Open(why)) {
                opened.set_value(why.empty() ? "could not start" : why);
                return;
            }
            opened.set_value({});
            raw->Run();
        });
        const std::string why = result.get();
        if (!why.empty()) {
            worker->thread.join();
            error = why;
            workers_.clear();
            return false;
        }
        workers_.push_back(std::move(worker));
    }
    return true;
}

}  // namespace bench_cli
