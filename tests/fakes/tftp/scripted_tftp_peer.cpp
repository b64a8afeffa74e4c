#include "tests/fakes/tftp/scripted_tftp_peer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "platform/socket_control.h"

namespace fakes {

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// A transfer ends when nothing has come for this long.
constexpr auto kIdleLimit = std::chrono::milliseconds(3000);
constexpr auto kLingerLimit = std::chrono::milliseconds(200);

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

Bytes Packet(std::uint16_t opcode, std::uint16_t second, const std::uint8_t* data = nullptr, std::size_t n = 0) {
    Bytes b = {static_cast<std::uint8_t>(opcode >> 8), static_cast<std::uint8_t>(opcode),
               static_cast<std::uint8_t>(second >> 8), static_cast<std::uint8_t>(second)};
    b.reserve(4 + n);
    for (std::size_t i = 0; i < n; ++i) b.push_back(data[i]);
    return b;
}

Bytes ErrorPacket(std::uint16_t code, const std::string& text) {
    Bytes b = Packet(5, code);
    for (char c : text) b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0);
    return b;
}

}  // namespace

bool ScriptedTftpPeer::Start(platform::Ipv4 address, std::uint16_t port, TftpScript script) {
    Stop();
    if (!listener_.Open() || !listener_.SetNonBlocking() || !listener_.Bind(address, port)) return false;
    address_ = address;
    port_ = listener_.LocalPort();
    {
        std::lock_guard lock(mutex_);
        written_.clear();
        write_complete_ = false;
        name_.clear();
        mode_.clear();
        received_.clear();
        foreign_received_.clear();
        data_counts_.assign(65536, 0);
        transfer_port_ = 0;
    }
    script_ = std::move(script);
    worker_.Start([this](platform::StopToken stop) { Serve(stop); });
    return true;
}

void ScriptedTftpPeer::Stop() {
    worker_.Stop();
    listener_.Close();
}

std::string ScriptedTftpPeer::Written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

bool ScriptedTftpPeer::WriteComplete() const {
    std::lock_guard lock(mutex_);
    return write_complete_;
}

std::string ScriptedTftpPeer::RequestedName() const {
    std::lock_guard lock(mutex_);
    return name_;
}

std::string ScriptedTftpPeer::RequestedMode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

std::vector<TftpRecord> ScriptedTftpPeer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<TftpRecord> ScriptedTftpPeer::ForeignReceived() const {
    std::lock_guard lock(mutex_);
    return foreign_received_;
}

int ScriptedTftpPeer::DataCount(std::uint16_t block) const {
    std::lock_guard lock(mutex_);
    return block < data_counts_.size() ? data_counts_[block] : 0;
}

std::uint16_t ScriptedTftpPeer::TransferPort() const {
    std::lock_guard lock(mutex_);
    return transfer_port_;
}

void ScriptedTftpPeer::Serve(platform::StopToken stop) {
    platform::WakeEvent wake;
    platform::StopCallback on_stop(stop, [&wake] { wake.Signal(); });
    std::uint8_t buffer[2048];

    // Receives one datagram from `socket`, recording it; nullopt when none.
    auto receive = [&](platform::UdpSocket& socket, std::vector<TftpRecord>& into,
                       platform::UdpSocket::Datagram* info) -> std::optional<Bytes> {
        auto d = socket.ReceiveFrom(buffer, sizeof buffer);
        if (d.bytes < 0) return std::nullopt;
        Bytes bytes(buffer, buffer + d.bytes);
        TftpRecord r;
        r.opcode = bytes.size() >= 2 ? U16(bytes.data()) : -1;
        r.size = bytes.size();
        r.sender_port = d.sender_port;
        r.bytes = bytes;
        {
            std::lock_guard lock(mutex_);
            into.push_back(std::move(r));
        }
        if (info) *info = d;
        return bytes;
    };

    while (!stop.stop_requested()) {
        const int fds[2] = {listener_.Handle(), wake.Fd()};
        std::uint8_t ready[2] = {};
        if (platform::WaitReadable(fds, ready, 1000) < 0) return;
        if (ready[1]) return;
        if (!ready[0]) continue;
        platform::UdpSocket::Datagram info;
        auto request = receive(listener_, received_, &info);
        if (!request || request->size() < 4) continue;
        const std::uint16_t opcode = U16(request->data());
        if (opcode != 1 && opcode != 2) continue;
        {
            // "name\0mode\0"
            const char* text = reinterpret_cast<const char*>(request->data() + 2);
            const std::size_t len = request->size() - 2;
            const std::size_t name_len = strnlen(text, len);
            std::lock_guard lock(mutex_);
            name_.assign(text, name_len);
            mode_.clear();
            if (name_len + 1 < len) mode_.assign(text + name_len + 1, strnlen(text + name_len + 1, len - name_len - 1));
            written_.clear();
            write_complete_ = false;
            data_counts_.assign(65536, 0);
        }
        const platform::Ipv4 client = info.sender;
        const std::uint16_t client_port = info.sender_port;

        platform::UdpSocket own_socket;
        platform::UdpSocket* xfer = &listener_;
        if (!script_.answer_from_listener) {
            if (!own_socket.Open() || !own_socket.SetNonBlocking() || !own_socket.Bind(address_, 0)) continue;
            xfer = &own_socket;
        }
        platform::UdpSocket foreign;
        if (!foreign.Open() || !foreign.SetNonBlocking() ||
            !foreign.Bind(script_.foreign_address ? script_.foreign_address : address_, 0)) {
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            transfer_port_ = xfer->LocalPort();
        }

        int received_count = 1;
        int sent_count = 0;
        bool done = false;
        Bytes last_sent;
        int retransmitted = 0;
        auto send = [&](const Bytes& bytes) {
            ++sent_count;
            last_sent = bytes;
            retransmitted = 0;
            if (script_.drop_sent.count(sent_count)) return;
            xfer->SendTo(bytes.data(), bytes.size(), client, client_port);
        };
        auto reply = [&](const Bytes& bytes) {
            if (script_.before_reply) script_.before_reply(received_count);
            if (script_.bad_packet_at == received_count) {
                const std::uint8_t two[2] = {0, 4};
                xfer->SendTo(two, sizeof two, client, client_port);
            }
            if (script_.foreign_at == received_count) foreign.SendTo(bytes.data(), bytes.size(), client, client_port);
            if (script_.error_at == received_count) {
                send(ErrorPacket(script_.error_code, script_.error_text));
                done = true;
                return;
            }
            send(bytes);
            if (script_.duplicate_replies) xfer->SendTo(bytes.data(), bytes.size(), client, client_port);
        };

        // Read: block `block` of the content (all full when endless).
        std::uint16_t block = 0;
        bool last_block_short = false;
        auto data_block = [&](std::uint16_t b, std::uint64_t index) {
            if (script_.endless) {
                std::uint8_t full[512];
                std::memset(full, 'a' + static_cast<int>(index % 26), sizeof full);
                last_block_short = false;
                return Packet(3, b, full, sizeof full);
            }
            const std::size_t offset = std::min<std::size_t>((index - 1) * 512, script_.read_content.size());
            const std::size_t n = std::min<std::size_t>(512, script_.read_content.size() - offset);
            last_block_short = n < 512;
            return Packet(3, b, reinterpret_cast<const std::uint8_t*>(script_.read_content.data()) + offset, n);
        };
        std::uint64_t read_index = 1;
        auto send_data = [&] {
            Bytes data = data_block(block, read_index);
            reply(data);
        };

        const bool dropped_request = script_.drop_received.count(1) > 0;
        if (!dropped_request && !script_.silent) {
            if (opcode == 2) {
                block = 0;
                reply(Packet(4, 0));
            } else {
                block = 1;
                send_data();
            }
        } else {
            done = true;
        }

        // A finished write lingers briefly for repeated last blocks.
        bool finished = false;
        auto last_activity = Clock::now();
        while (!done && !stop.stop_requested()) {
            // A new request ends the transfer (the listener itself is the
            // transfer socket when answering from it).
            const int xfds[4] = {xfer->Handle(), foreign.Handle(), wake.Fd(),
                                 xfer == &listener_ ? -1 : listener_.Handle()};
            std::uint8_t xready[4] = {};
            int wait_ms = 100;
            if (script_.retransmit_ms > 0) wait_ms = std::min(wait_ms, script_.retransmit_ms);
            if (platform::WaitReadable(xfds, xready, wait_ms) < 0) return;
            if (xready[2]) return;
            if (xready[3] && !xready[0]) break;
            if (xready[1]) {
                while (receive(foreign, foreign_received_, nullptr)) {}
            }
            if (!xready[0]) {
                const auto idle = Clock::now() - last_activity;
                if (script_.retransmit_ms > 0 && !last_sent.empty() && retransmitted < script_.retransmits &&
                    idle >= std::chrono::milliseconds(script_.retransmit_ms * (retransmitted + 1))) {
                    ++retransmitted;
                    ++sent_count;
                    if (!script_.drop_sent.count(sent_count)) {
                        xfer->SendTo(last_sent.data(), last_sent.size(), client, client_port);
                    }
                }
                if (idle > (finished ? kLingerLimit : kIdleLimit)) break;
                continue;
            }
            platform::UdpSocket::Datagram d;
            while (auto got = receive(*xfer, received_, &d)) {
                if (d.sender != client || d.sender_port != client_port) continue;
                ++received_count;
                last_activity = Clock::now();
                if (script_.drop_received.count(received_count) || script_.silent) continue;
                const Bytes& p = *got;
                if (p.size() < 4) continue;
                const std::uint16_t op = U16(p.data());
                const std::uint16_t b = U16(p.data() + 2);
                if (op == 5) {
                    done = true;
                    break;
                }
                if (opcode == 2 && op == 3) {
                    {
                        std::lock_guard lock(mutex_);
                        ++data_counts_[b];
                    }
                    const std::uint16_t expected = static_cast<std::uint16_t>(block + 1);
                    if (b == expected) {
                        {
                            std::lock_guard lock(mutex_);
                            written_.append(reinterpret_cast<const char*>(p.data() + 4), p.size() - 4);
                        }
                        block = expected;
                        reply(Packet(4, block));
                        if (p.size() < 516 && !done) {
                            std::lock_guard lock(mutex_);
                            write_complete_ = true;
                            finished = true;
                        }
                    } else if (b == block) {
                        reply(Packet(4, block));  // a repeated block: acknowledge again
                    }
                } else if (opcode == 1 && op == 4 && b == block) {
                    if (last_block_short) {
                        done = true;
                        break;
                    }
                    ++block;
                    ++read_index;
                    send_data();
                }
            }
        }
        // A last look at what the foreign socket got.
        while (receive(foreign, foreign_received_, nullptr)) {}
    }
}

}  // namespace fakes
