#pragma once

// A scripted TFTP server for tests. It listens on the address and port it is
// given (port 0: a free one, see Port()), answers each request from a fresh
// transfer socket as RFC 1350 says, and misbehaves as its script asks:
// drops packets it receives or sends, sends every reply twice, sends a packet too short to be one, answers with
// an ERROR, answers first from a foreign port, stays silent, or serves a
// read that never ends. It records every datagram it gets, so tests can
// look at sizes and contents (the client pads requests and ACKs to 516).
//
// One thread serves; Stop() (or the destructor) ends and joins it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/udp_socket.h"
#include "platform/worker.h"

namespace fakes {

struct TftpScript {
    // Content served for a read request.
    std::string read_content;
    // Received datagrams (1-based, the request is 1) that are ignored as if
    // lost on the way.
    std::set<int> drop_received;
    // Sent datagrams (1-based, counted on the transfer socket) that are not
    // sent.
    std::set<int> drop_sent;
    // Every reply (DATA of a read, ACK of a write) is sent twice.
    bool duplicate_replies = false;
    // Before the reply to received datagram `bad_packet_at` (0: never) a
    // datagram of 2 bytes goes out.
    int bad_packet_at = 0;
    // Instead of the reply to received datagram `error_at` (0: never) an
    // ERROR with this code and text is sent, and the transfer ends.
    int error_at = 0;
    std::uint16_t error_code = 2;
    std::string error_text = "Access violation";
    // Before the reply to received datagram `foreign_at` (0: never) the same
    // reply goes out from a second socket with another port.
    int foreign_at = 0;
    // The address of that second socket (0: the peer's own).
    platform::Ipv4 foreign_address = 0;
    // Datagrams sent to the transfer socket get no answer at all; with
    // silent_request the request gets none either.
    bool silent = false;
    // A read whose blocks are all full: it ends only when the client stops.
    bool endless = false;
    // While the other side says nothing, the last packet is sent again after
    // this many milliseconds, up to `retransmits` times (0: never).
    int retransmit_ms = 0;
    int retransmits = 0;
    // Answers come from the listening socket itself (a device that answers
    // from port 69).
    bool answer_from_listener = false;
    // Runs on the peer's thread before the reply to each received datagram
    // (1-based, the request is 1; DATA block n of a write is n + 1), while
    // the client waits for that reply.
    std::function<void(int received)> before_reply;
};

struct TftpRecord {
    int opcode = 0;
    std::size_t size = 0;
    std::uint16_t sender_port = 0;
    std::vector<std::uint8_t> bytes;
};

class ScriptedTftpPeer {
public:
    ScriptedTftpPeer() = default;
    ~ScriptedTftpPeer() { Stop(); }
    ScriptedTftpPeer(const ScriptedTftpPeer&) = delete;
    ScriptedTftpPeer& operator=(const ScriptedTftpPeer&) = delete;

    // Binds and starts serving; false when the socket cannot be bound.
    bool Start(platform::Ipv4 address, std::uint16_t port, TftpScript script);
    void Stop();
    std::uint16_t Port() const { return port_; }

    // What a write request delivered (whole, once the last block came).
    std::string Written() const;
    bool WriteComplete() const;
    // The file name and mode of the last request.
    std::string RequestedName() const;
    std::string RequestedMode() const;
    // Every datagram received on the listening and transfer sockets.
    std::vector<TftpRecord> Received() const;
    // Datagrams that reached the foreign socket (the client's ERROR 5).
    std::vector<TftpRecord> ForeignReceived() const;
    // Number of DATA packets received per block number (writes).
    int DataCount(std::uint16_t block) const;
    // The port of the transfer socket of the last request.
    std::uint16_t TransferPort() const;

private:
    void Serve(platform::StopToken stop);

    platform::UdpSocket listener_;
    std::uint16_t port_ = 0;
    platform::Ipv4 address_ = 0;
    TftpScript script_;
    platform::Worker worker_;

    mutable std::mutex mutex_;
    std::string written_;
    bool write_complete_ = false;
    std::string name_;
    std::string mode_;
    std::vector<TftpRecord> received_;
    std::vector<TftpRecord> foreign_received_;
    std::vector<int> data_counts_;
    std::uint16_t transfer_port_ = 0;
};

}  // namespace fakes
