#pragma once

// The TFTP client of the firmware page: one write (firmware upload) or one
// read (device log) at a time, in lock-step blocks of 512 bytes, over a UDP
// socket that the caller has opened and bound.
//
// The transfer is locked to the server's address and to the port of its
// first valid answer (ACK 0 of a write, DATA 1 of a read); any other sender
// gets ERROR 5 and changes nothing. An ERROR packet from the server ends the
// transfer at once; a transfer that ends early on this side (a stop, a time
// limit, a block the server never acknowledged, a local file error) sends
// the server an ERROR first. A datagram that the kernel refuses to send ends
// the transfer with the kernel's error; one it could not queue for the
// moment (ENOBUFS) counts as lost, and names that error when no answer
// came. Every wait is a poll() up to a steady-clock deadline and
// ends at once when the stop token is triggered.
//
// Each step is reported as a line for the page's log box and, for warnings,
// errors and results, as a line of the transfer log (tp.log). The lines of a
// write also go to the log box.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "device/tftp/tftp_packet.h"
#include "device/tftp/transfer_log.h"
#include "platform/language.h"
#include "platform/udp_socket.h"
#include "platform/stop.h"

namespace device::tftp {

// Where the lines of a transfer go.
class TransferReport {
public:
    virtual ~TransferReport() = default;
    // Empties the page's log box.
    virtual void ClearBox() = 0;
    // Appends to the log box (UTF-8, lines end with "\r\n").
    virtual void Box(std::string_view text) = 0;
    // Diagnostic lines for standard output.
    virtual void Console(std::string_view text) = 0;
};

// Time limits of a transfer.
struct Timings {
    // Per send of a write request or DATA block: the wait for its ACK.
    std::chrono::milliseconds ack_wait{3000};
    // Sends of one DATA block before the write gives up.
    int data_sends = 3;
    // Per block of a read: the wait for the next DATA.
    std::chrono::milliseconds data_wait{9000};
    // Within data_wait, the last ACK of a read is sent again this often.
    std::chrono::milliseconds ack_resend{1000};
    // A stop that comes after the request went out and before the peer's
    // first answer: the wait for that answer, whose port the ERROR goes to,
    // so that the transfer the peer opened ends too. It ends this long after
    // the request went out (a peer answers within a round trip), and takes
    // at least what is queued already.
    std::chrono::milliseconds stop_grace{500};
};

// A device log larger than this is not taken.
inline constexpr std::uint64_t kMaxLogBytes = std::uint64_t{16} * 1024 * 1024;

// An upload reads its file in chunks of this many bytes (whole blocks), one
// read and one look at the file's size and modification time per chunk.
inline constexpr std::size_t kUploadChunkBytes = 128 * kBlockSize;

enum class Result { kDone, kFailed, kStopped };

class Client {
public:
    Client(platform::UdpSocket& socket, platform::Ipv4 server, std::uint16_t server_port, TransferReport& report,
           TransferLog& log);

    void SetTimings(const Timings& timings) { timings_ = timings; }
    // The language of the lines that the page has in both (Chinese until set).
    void SetLanguage(Language language) { language_ = language; }
    void SetMaxReadBytes(std::uint64_t bytes) { max_read_bytes_ = bytes; }
    // The last transfer failed as its request's time ran out without one
    // answer from the device (a firewall that drops the answer, which comes
    // from a new port, is the likely cause).
    bool HeardNothing() const { return heard_nothing_; }

    // Uploads the local file under `remote_name`. The file is opened before
    // the write request goes out: a file that cannot be read sends nothing.
    // Its size is taken then, and only that file is sent: when it ends early,
    // or its size or modification time changes, before the last block is
    // sent, the upload fails with the page's line that the file changed, and
    // the device gets an ERROR instead of a last block. A change is seen when
    // the next chunk is read, and at the latest just before the last block.
    // kDone means that every byte of the file as it was at the start was
    // acknowledged.
    Result SendFile(std::string_view remote_name, const std::filesystem::path& local_path, platform::StopToken stop);

    // Reads `remote_name` into `local_path`. The data go to a temporary file
    // beside it, which replaces `local_path` only when the last block has
    // arrived; a failed read leaves `local_path` as it was.
    Result ReceiveFile(std::string_view remote_name, const std::filesystem::path& local_path, platform::StopToken stop);

    // Of the last transfer.
    std::uint64_t ByteCount() const { return byte_count_; }
    double ElapsedSeconds() const { return elapsed_seconds_; }
    std::uint16_t PeerPort() const { return peer_port_; }

private:
    using Clock = std::chrono::steady_clock;
    enum class Wait { kMatched, kTimeout, kPeerError, kStopped, kSocketError };

    struct Expected {
        Opcode opcode;
        std::uint16_t block;
    };

    Wait Await(Expected expected, Clock::time_point deadline, int wake_fd, Packet* matched);
    // False when the kernel refused the datagram (the error kept for
    // SocketErrorLine); a datagram without room for the moment counts as
    // sent and lost (kept in refused_send_).
    bool Send(std::span<const std::uint8_t> bytes);
    void ReplyUnknownTransfer(platform::Ipv4 address, std::uint16_t port);

    // Starts a transfer: forgets the last one's peer, counts and
    // acknowledgement. `log_prefix` opens each of its transfer-log lines.
    void BeginTransfer(bool upload, std::string log_prefix);
    // A line of the transfer log; a write's also goes to the box.
    void LogLine(std::string_view level, std::string_view detail);
    // Reports a failed transfer to the box and the transfer log, and with
    // `console` to standard output too.
    Result Fail(const std::string& detail, bool console = false);
    // Reports a wait that ended without its packet; `timeout` is the
    // transfer's own line for a time-out. A write's lines go to standard
    // output too, except the one of a stop.
    Result FailWait(Wait wait, const std::string& timeout);
    // A transfer that ends early on this side tells the peer with an ERROR
    // (code 0, `message`), so that it ends at once instead of waiting for
    // its own time-out.
    void TellPeerEnded(std::string_view message);
    // A stop before the transfer began: nothing goes out (kStopped).
    Result StoppedBeforeRequest();
    // Ends an upload whose file changed.
    Result FailFileChanged();
    std::string SocketErrorLine() const;

    platform::UdpSocket& socket_;
    platform::Ipv4 server_;
    std::uint16_t server_port_;
    TransferReport& report_;
    TransferLog& log_;
    Timings timings_;
    Language language_ = Language::Chinese;
    std::uint64_t max_read_bytes_ = kMaxLogBytes;

    // Of the transfer in progress.
    bool upload_ = false;
    std::string log_prefix_;
    bool locked_ = false;
    bool heard_nothing_ = false;
    std::uint16_t peer_port_ = 0;
    Clock::time_point request_sent_{};
    // Of a read: the last acknowledgement, sent again for a repeated block.
    PacketBuffer last_ack_{};
    bool has_last_ack_ = false;
    std::uint16_t last_block_ = 0;
    // The last ERROR packet of the peer.
    std::uint16_t peer_error_code_ = 0;
    std::string peer_error_message_;
    int socket_error_ = 0;
    // The error of the last send, when the kernel could not queue it for the
    // moment (0 when it went out).
    int refused_send_ = 0;

    std::array<std::uint8_t, 2048> receive_buffer_{};
    std::uint64_t byte_count_ = 0;
    double elapsed_seconds_ = 0;
};

}  // namespace device::tftp
