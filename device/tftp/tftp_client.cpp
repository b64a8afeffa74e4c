#include "device/tftp/tftp_client.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "device/tftp/transfer_texts.h"
#include "platform/regular_file.h"
#include "platform/socket_control.h"

namespace device::tftp {

namespace {

// Control characters of a path are replaced, so that a file name cannot
// break a log line; other bytes (UTF-8) are kept.
std::string LogSafe(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    return out;
}

std::string PathText(const std::filesystem::path& path) { return LogSafe(path.string()); }

double Kilobytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1024.0; }

// Closes a stdio file when it goes out of scope.
struct FileCloser {
    std::FILE*& file;
    ~FileCloser() {
        // Only reached on a failure path, which is already being reported.
        if (file != nullptr) (void)std::fclose(file);
    }
};

// Closes a descriptor when it goes out of scope.
struct DescriptorCloser {
    int fd;
    ~DescriptorCloser() {
        // A file that was only read: nothing to lose in its closing.
        if (fd >= 0) (void)::close(fd);
    }
};

constexpr const char* kFileChanged = "The file changed during the upload.";

enum class FileRead { kOk, kChanged, kError };

// Whether the file is still as it was when the upload started: the same size
// and the same modification time.
FileRead CheckUnchanged(int fd, const struct stat& at_start) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return FileRead::kError;
    const bool same = now.st_size == at_start.st_size && now.st_mtim.tv_sec == at_start.st_mtim.tv_sec &&
                      now.st_mtim.tv_nsec == at_start.st_mtim.tv_nsec;
    return same ? FileRead::kOk : FileRead::kChanged;
}

// Reads the `want` bytes at `offset` into `into`. They count only when the
// file gave all of them and, read, is still as it was at the start; a file
// that ended early or changed is kChanged.
FileRead ReadChunk(int fd, std::uint64_t offset, std::size_t want, std::uint8_t* into, const struct stat& at_start) {
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, into + got, want - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FileRead::kError;
        if (n == 0) return FileRead::kChanged;
        got += static_cast<std::size_t>(n);
    }
    return CheckUnchanged(fd, at_start);
}

}  // namespace

Client::Client(platform::UdpSocket& socket, platform::Ipv4 server, std::uint16_t server_port, TransferReport& report,
               TransferLog& log)
    : socket_(socket), server_(server), server_port_(server_port), report_(report), log_(log) {}

bool Client::Send(std::span<const std::uint8_t> bytes) {
    if (socket_.SendTo(bytes.data(), bytes.size(), server_, locked_ ? peer_port_ : server_port_)) {
        refused_send_ = 0;
        return true;
    }
    // A datagram that found no room for the moment (a full neighbour table
    // or queue: ENOBUFS) is lost as on the wire and goes again as a lost
    // one would; when no answer comes, the failure names it. Any other
    // refusal of the kernel (a firewall's output rule, no route) ends the
    // transfer with its error.
    const int e = socket_.LastError();
    if (e == EAGAIN || e == EWOULDBLOCK || e == EINTR || e == ENOBUFS) {
        refused_send_ = e;
        return true;
    }
    socket_error_ = e;
    return false;
}

void Client::ReplyUnknownTransfer(platform::Ipv4 address, std::uint16_t port) {
    const auto error = BuildError(ErrorCode::kUnknownTransferId, "Unknown transfer ID");
    socket_.SendTo(error.data(), error.size(), address, port);
}

Client::Wait Client::Await(Expected expected, Clock::time_point deadline, int wake_fd, Packet* matched) {
    const int fds[2] = {socket_.Handle(), wake_fd};
    std::uint8_t ready[2] = {};
    for (;;) {
        auto now = Clock::now();
        if (now >= deadline) return Wait::kTimeout;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        const int rc = platform::WaitReadable(fds, ready, static_cast<int>(std::min<long long>(left, 60000)));
        if (rc < 0) {
            socket_error_ = errno;
            return Wait::kSocketError;
        }
        if (ready[1]) return Wait::kStopped;
        if (!ready[0]) continue;

        // Everything that is queued, until the expected packet.
        for (;;) {
            const auto d = socket_.ReceiveFrom(receive_buffer_.data(), receive_buffer_.size());
            if (d.bytes < 0) {
                const int e = socket_.LastError();
                // An ICMP report of the peer's network (IP_RECVERR) is no
                // answer: the wait goes on as it would without the report.
                const bool reported = socket_.DrainErrors() > 0;
                if (e == EAGAIN || e == EWOULDBLOCK) break;
                if (reported || e == EINTR || e == ECONNREFUSED || e == EHOSTUNREACH || e == ENETUNREACH ||
                    e == EHOSTDOWN)
                    continue;
                socket_error_ = e;
                return Wait::kSocketError;
            }
            const Packet p =
                ParsePacket(std::span<const std::uint8_t>(receive_buffer_.data(), static_cast<std::size_t>(d.bytes)));
            const bool from_server = d.sender == server_;
            const bool from_peer = locked_ ? (from_server && d.sender_port == peer_port_) : from_server;
            if (!from_peer) {
                // Not our transfer: say so, but never answer an error.
                if (p.kind != Packet::Kind::kError) ReplyUnknownTransfer(d.sender, d.sender_port);
                continue;
            }
            switch (p.kind) {
                case Packet::Kind::kShort:
                    if (upload_) report_.Console(Format("Bad packet: r_size=%d\n", static_cast<int>(d.bytes)));
                    report_.Box(Format("Bad packet: r_size=%d\r\n", static_cast<int>(d.bytes)));
                    break;
                case Packet::Kind::kError:
                    peer_error_code_ = p.error_code;
                    peer_error_message_ = p.error_message;
                    return Wait::kPeerError;
                case Packet::Kind::kAck:
                case Packet::Kind::kData: {
                    const Opcode opcode = p.kind == Packet::Kind::kAck ? Opcode::kAck : Opcode::kData;
                    if (opcode == expected.opcode && p.block == expected.block) {
                        if (!locked_) {
                            locked_ = true;
                            peer_port_ = d.sender_port;
                        }
                        *matched = p;
                        return Wait::kMatched;
                    }
                    // A repeated copy of the block acknowledged last: our
                    // acknowledgement was lost, send it again.
                    if (locked_ && opcode == Opcode::kData && expected.opcode == Opcode::kData && has_last_ack_ &&
                        p.block == last_block_) {
                        if (!Send(last_ack_)) return Wait::kSocketError;
                    }
                    // An older acknowledgement is ignored (no resend on a
                    // duplicate ACK).
                    break;
                }
                default:
                    break;
            }
        }
    }
}

void Client::BeginTransfer(bool upload, std::string log_prefix) {
    upload_ = upload;
    log_prefix_ = std::move(log_prefix);
    byte_count_ = 0;
    elapsed_seconds_ = 0;
    locked_ = false;
    heard_nothing_ = false;
    refused_send_ = 0;
    // A send that the kernel could not queue is told, not passed in silence.
    (void)socket_.SetReceiveErrors();
    (void)socket_.DrainErrors();
    peer_port_ = 0;
    has_last_ack_ = false;
}

void Client::LogLine(std::string_view level, std::string_view detail) {
    std::string text = log_prefix_;
    text += ", ";
    text += detail;
    const std::string line = log_.Write(level, text);
    if (upload_) report_.Box(line);
}

Result Client::Fail(const std::string& detail, bool console) {
    if (console) report_.Console(detail + "\n");
    report_.Box(detail + "\r\n");
    LogLine("ERROR", detail);
    return Result::kFailed;
}

void Client::TellPeerEnded(std::string_view message) {
    // Before the peer's first answer there is no transfer of its own to end.
    if (!locked_) return;
    // The transfer ends either way: a refusal of this last word is not
    // reported over the reason it ends for.
    const auto error = BuildError(ErrorCode::kNotDefined, message);
    (void)socket_.SendTo(error.data(), error.size(), server_, peer_port_);
}

Result Client::FailWait(Wait wait, const std::string& timeout) {
    switch (wait) {
        case Wait::kTimeout:
            if (refused_send_ != 0) {
                // Nothing could have answered what never went out.
                socket_error_ = refused_send_;
                TellPeerEnded("Transfer ended");
                return Fail(SocketErrorLine(), upload_);
            }
            TellPeerEnded("Timed out");
            heard_nothing_ = !locked_;
            return Fail(timeout, upload_);
        case Wait::kPeerError:
            return Fail(Format("Error from server: %u %s", unsigned{peer_error_code_}, peer_error_message_.c_str()),
                        upload_);
        case Wait::kStopped:
            if (!locked_) {
                // The request went out: the peer may have opened its
                // transfer and answered already. Its first answer names the
                // port that the ERROR goes to.
                Packet first;
                const Expected expected = upload_ ? Expected{Opcode::kAck, 0} : Expected{Opcode::kData, 1};
                const auto until =
                    std::max(request_sent_ + timings_.stop_grace, Clock::now() + std::chrono::milliseconds(20));
                (void)Await(expected, until, -1, &first);
            }
            TellPeerEnded("Transfer stopped");
            Fail("Transfer stopped.");
            return Result::kStopped;
        default:
            TellPeerEnded("Transfer ended");
            return Fail(SocketErrorLine(), upload_);
    }
}

Result Client::FailFileChanged() {
    // The device is told that the transfer is over: the block it waits for
    // never comes, and neither does a short one that would end it as whole.
    const auto error = BuildError(ErrorCode::kNotDefined, "File changed");
    (void)Send(error);
    report_.Console(std::string(kFileChanged) + "\n");
    report_.Box(texts::FileChanged(language_) + "\r\n");
    LogLine("ERROR", kFileChanged);
    return Result::kFailed;
}

Result Client::StoppedBeforeRequest() {
    Fail("Transfer stopped.");
    return Result::kStopped;
}

std::string Client::SocketErrorLine() const {
    return Format("Socket error: %s", platform::ErrorNumberText(socket_error_).c_str());
}

Result Client::SendFile(std::string_view remote_name, const std::filesystem::path& local_path,
                        platform::StopToken stop) {
    BeginTransfer(true, "upload " + LogSafe(remote_name) + ", mode: " + std::string(kOctetMode));

    // Never waits on the file: a named pipe or a folder is refused as unreadable.
    const int fd = platform::OpenRegularFileForReading(local_path);
    const DescriptorCloser closer{fd};
    if (fd < 0) return Fail(Format("Open file \"%s\" error.", PathText(local_path).c_str()));
    // What is sent is the file as it is now: it is read in chunks at their
    // places, each chunk and the last block checked against the size and
    // modification time taken here, and the upload fails when the file ends
    // early or changes.
    struct stat at_start {};
    if (::fstat(fd, &at_start) != 0) return Fail(Format("Read file \"%s\" error.", PathText(local_path).c_str()));
    const auto size = static_cast<std::uint64_t>(at_start.st_size);
    const std::uint64_t total_blocks = (size + kBlockSize - 1) / kBlockSize;

    report_.Box("file format octet)\r\n");
    const auto request = BuildRequest(Opcode::kWriteRequest, remote_name, kOctetMode);
    if (!request) return Fail("Invalid file name!");

    platform::WakeEvent wake;
    if (!wake.Valid()) {
        socket_error_ = errno;
        return Fail(SocketErrorLine());
    }
    platform::StopCallback on_stop(stop, [&wake] { wake.Signal(); });

    const std::string no_answer = "Could not receive from server.";

    if (stop.stop_requested()) return StoppedBeforeRequest();
    request_sent_ = Clock::now();
    if (!Send(*request)) return Fail(SocketErrorLine(), upload_);
    Packet answer;
    Wait w = Await({Opcode::kAck, 0}, Clock::now() + timings_.ack_wait, wake.Fd(), &answer);
    if (w != Wait::kMatched) return FailWait(w, no_answer);

    const auto start = Clock::now();
    // The blocks are cut from a chunk of the file in memory; the next chunk
    // is read when a block lies beyond it.
    std::vector<std::uint8_t> chunk(kUploadChunkBytes);
    std::uint64_t chunk_offset = 0;
    std::size_t chunk_bytes = 0;
    std::uint16_t block = 1;
    std::uint64_t ordinal = 1;
    std::size_t n = 0;
    const int sends = std::max(1, timings_.data_sends);
    do {
        n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size - byte_count_));
        FileRead read = FileRead::kOk;
        if (byte_count_ + n > chunk_offset + chunk_bytes) {
            chunk_offset = byte_count_;
            chunk_bytes = static_cast<std::size_t>(std::min<std::uint64_t>(kUploadChunkBytes, size - chunk_offset));
            read = ReadChunk(fd, chunk_offset, chunk_bytes, chunk.data(), at_start);
        }
        // The last block ends the transfer as a whole one: it goes only for
        // a file that is still as it was at the start.
        if (read == FileRead::kOk && n < kBlockSize) read = CheckUnchanged(fd, at_start);
        if (read == FileRead::kChanged) return FailFileChanged();
        if (read == FileRead::kError) {
            TellPeerEnded("Transfer ended");
            return Fail(Format("Read file \"%s\" error.", PathText(local_path).c_str()));
        }
        const std::span<const std::uint8_t> data(chunk.data() + (byte_count_ - chunk_offset), n);
        byte_count_ += n;
        const auto packet = BuildData(block, data);
        bool acknowledged = false;
        for (int send = 1; send <= sends; ++send) {
            if (!Send(packet)) return FailWait(Wait::kSocketError, no_answer);
            report_.Console(Format("Send the %llu block\n", static_cast<unsigned long long>(ordinal)));
            report_.Box(Format("Send the %llu/%llu block \r\n", static_cast<unsigned long long>(ordinal),
                               static_cast<unsigned long long>(total_blocks)));
            w = Await({Opcode::kAck, block}, Clock::now() + timings_.ack_wait, wake.Fd(), &answer);
            if (w == Wait::kMatched) {
                acknowledged = true;
                break;
            }
            if (w != Wait::kTimeout) return FailWait(w, no_answer);
            if (send < sends) LogLine("WARN", "Can't receive ACK, Retransmission");
        }
        if (!acknowledged) return FailWait(Wait::kTimeout, no_answer);
        ++block;  // wraps from 65535 to 0
        ++ordinal;
    } while (n == kBlockSize);

    const auto end = Clock::now();
    report_.Console("Send file end.\n");
    report_.Box("Send file end.\r\n");
    elapsed_seconds_ = std::chrono::duration<double>(end - start).count();
    const double kb = Kilobytes(byte_count_);
    const std::string size_line = Format("upload file size: %.1f kB consuming time: %.2f s", kb, elapsed_seconds_);
    report_.Console(size_line + "\n");
    report_.Box(size_line + "\r\n");
    if (elapsed_seconds_ > 0) {
        const std::string speed_line = Format("upload speed: %.1f kB/s", kb / elapsed_seconds_);
        report_.Console(speed_line + "\n");
        report_.Box(speed_line + "\r\n");
    }
    LogLine("INFO", Format("size: %.1f kB, consuming time: %.2f s", kb, elapsed_seconds_));
    return Result::kDone;
}

Result Client::ReceiveFile(std::string_view remote_name, const std::filesystem::path& local_path,
                           platform::StopToken stop) {
    const std::string local = PathText(local_path);
    // The lines of a read go to the transfer log only; the box gets its own.
    BeginTransfer(false, "download " + LogSafe(remote_name) + " as " + local + ", mode: " + std::string(kOctetMode));

    const auto request = BuildRequest(Opcode::kReadRequest, remote_name, kOctetMode);
    if (!request) return Fail("Invalid file name!");

    // The data go to a temporary file beside the target.
    std::string temp_name = local_path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp_name.data());
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && file == nullptr) ::close(fd);
    FileCloser closer{file};
    if (file == nullptr) return Fail(Format("Create file \"%s\" error.", local.c_str()));
    // The partial file goes unless the transfer completed; a failure to
    // remove it leaves the temporary file (the target's name and ".XXXXXX",
    // six random characters) beside the target, never the target itself.
    struct TempRemover {
        const std::string& name;
        bool keep = false;
        ~TempRemover() {
            if (!keep) (void)std::remove(name.c_str());
        }
    } remover{temp_name};

    platform::WakeEvent wake;
    if (!wake.Valid()) {
        socket_error_ = errno;
        return Fail(SocketErrorLine());
    }
    platform::StopCallback on_stop(stop, [&wake] { wake.Signal(); });

    if (stop.stop_requested()) return StoppedBeforeRequest();
    request_sent_ = Clock::now();
    last_ack_ = *request;
    if (!Send(last_ack_)) return Fail(SocketErrorLine());
    const auto start = Clock::now();
    std::uint16_t expected = 1;
    for (;;) {
        const auto deadline = Clock::now() + timings_.data_wait;
        auto resend_at = Clock::now() + timings_.ack_resend;
        Packet p;
        Wait w;
        for (;;) {
            const auto until = has_last_ack_ ? std::min(deadline, resend_at) : deadline;
            w = Await({Opcode::kData, expected}, until, wake.Fd(), &p);
            if (w == Wait::kTimeout && Clock::now() < deadline) {
                if (!Send(last_ack_)) {
                    w = Wait::kSocketError;
                    break;
                }
                resend_at = Clock::now() + timings_.ack_resend;
                continue;
            }
            break;
        }
        if (w != Wait::kMatched) return FailWait(w, Format("Wait for DATA #%u timeout.", unsigned{expected}));
        const std::size_t n = p.data.size();
        report_.Box(Format("DATA: block=%u, data_size=%zu\r\n", unsigned{expected}, n));
        if (byte_count_ + n > max_read_bytes_) {
            const auto error = BuildError(ErrorCode::kDiskFull, "File too large");
            (void)Send(error);
            return Fail(Format("File larger than %llu bytes.", static_cast<unsigned long long>(max_read_bytes_)));
        }
        if (n > 0 && std::fwrite(p.data.data(), 1, n, file) != n) {
            TellPeerEnded("Transfer ended");
            return Fail(Format("Write file \"%s\" error.", local.c_str()));
        }
        byte_count_ += n;
        MakeAck(last_ack_, expected);
        has_last_ack_ = true;
        last_block_ = expected;
        if (!Send(last_ack_)) return FailWait(Wait::kSocketError, {});
        ++expected;  // wraps from 65535 to 0
        if (p.size < kPacketSize) break;
    }
    const auto end = Clock::now();
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!closed) return Fail(Format("Write file \"%s\" error.", local.c_str()));
    if (std::rename(temp_name.c_str(), local_path.c_str()) != 0) {
        return Fail(Format("Create file \"%s\" error.", local.c_str()));
    }
    remover.keep = true;

    elapsed_seconds_ = std::chrono::duration<double>(end - start).count();
    const double kb = Kilobytes(byte_count_);
    report_.Box(Format("download file size: %.1f kB consuming time: %.2f s\r\n", kb, elapsed_seconds_));
    if (elapsed_seconds_ > 0) report_.Box(Format("download speed: %.1f kB/s\r\n", kb / elapsed_seconds_));
    LogLine("INFO", Format("size: %.1f kB, consuming time: %.2f s", kb, elapsed_seconds_));
    return Result::kDone;
}

}  // namespace device::tftp
