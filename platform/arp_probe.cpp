#include "platform/arp_probe.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/packet_socket.h"

namespace platform {

namespace {

ArpProbeResult Failure(int error) {
    ArpProbeResult r;
    r.code = error != 0 ? error : EIO;
    return r;
}

// The longest single wait, so that a stop is seen soon.
constexpr std::chrono::milliseconds kStopCheck{50};

}  // namespace

ArpProbeResult SendArpProbe(const ArpProbeRequest& request, platform::StopToken stop) {
    PacketSocket socket;
    if (int error = socket.OpenArp(request.interface_index, request.target); error != 0) return Failure(error);
    return SendArpProbe(socket, request, stop);
}

int SendArpAnnouncement(PacketSocket& socket, Ipv4 address) {
    if (!socket.IsOpen()) return EBADF;
    const auto out = BuildArpRequest(socket.OwnAddress(), address, address);
    return socket.Send(out.data(), out.size(), kBroadcastMac);
}

ArpProbeResult SendArpProbe(PacketSocket& socket, const ArpProbeRequest& request, platform::StopToken stop) {
    using Clock = std::chrono::steady_clock;
    if (!socket.IsOpen()) return Failure(EBADF);
    const auto out = BuildArpRequest(socket.OwnAddress(), request.source, request.target);

    const auto start = Clock::now();
    auto deadline = start + request.timeout;
    const auto resend_every = std::max(request.timeout / 3, std::chrono::milliseconds(1));
    auto next_send = start;
    int sent = 0;
    ArpProbeResult result;
    for (;;) {
        if (stop.stop_requested()) return Failure(ECANCELED);
        const auto now = Clock::now();
        if (now >= deadline) break;
        if (!result.answers.empty() && !request.all_answers) break;
        if (now >= next_send) {
            if (int error = socket.Send(out.data(), out.size(), kBroadcastMac); error != 0) return Failure(error);
            ++sent;
            if (request.max_requests > 0 && sent >= request.max_requests) {
                // The last request: no more are sent, and its answer is waited for.
                next_send = Clock::time_point::max();
                deadline = std::max(deadline, now + request.listen_after_last);
            } else {
                // On the window's own beat, so that a slow turn does not shift the rest.
                next_send = request.max_requests > 0 ? start + sent * resend_every : now + resend_every;
            }
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline, next_send) - now);
        switch (
            socket.WaitReadable(static_cast<int>(std::clamp(wait, std::chrono::milliseconds(0), kStopCheck).count()))) {
            case PacketSocket::Wait::kError:
                return Failure(socket.LastError());
            case PacketSocket::Wait::kTimeout:
                continue;
            case PacketSocket::Wait::kReady:
                break;
        }
        // A reply fits 28 bytes; the Ethernet minimum pads it to 46.
        std::array<std::uint8_t, 64> buffer{};
        const PacketSocket::Packet packet = socket.Receive(buffer.data(), buffer.size());
        if (packet.bytes < 0) {
            const int error = socket.LastError();
            if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) continue;
            return Failure(error);
        }
        if (packet.outgoing) continue;
        const std::optional<ArpPacket> arp = ParseArpPacket(buffer.data(), static_cast<std::size_t>(packet.bytes));
        if (!arp || arp->sender_mac == socket.OwnAddress()) continue;
        // The station that holds the address, whatever it sends; or, for a
        // probe of an address to take, another station probing for it too.
        const bool holder = arp->sender_ip == request.target;
        const bool rival =
            request.source == 0 && arp->request && arp->sender_ip == 0 && arp->target_ip == request.target;
        if (!holder && !rival) continue;
        if (std::find(result.answers.begin(), result.answers.end(), arp->sender_mac) != result.answers.end()) continue;
        result.answers.push_back(arp->sender_mac);
    }
    result.code = result.answers.empty() ? kArpNoAnswer : kArpAnswered;
    return result;
}

}  // namespace platform
