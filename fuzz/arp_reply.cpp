// ARP packets as the address probe reads them from its packet socket: the
// parsers take any bytes; what the reply parser accepts is a well-formed
// reply whose sender fields it copies out unchanged, and what the packet
// parser accepts is a well-formed request or reply, read as the reply
// parser reads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/arp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<platform::ArpReply> reply = platform::ParseArpReply(data, size);
    const std::optional<platform::ArpPacket> packet = platform::ParseArpPacket(data, size);
    if (packet) {
        // Ethernet, IPv4, 6 and 4 bytes, operation 1 or 2.
        const std::uint8_t header[7] = {0x00, 0x01, 0x08, 0x00, 6, 4, 0x00};
        if (size < platform::kArpPacketSize || std::memcmp(data, header, sizeof header) != 0) std::abort();
        if (data[7] != (packet->request ? 1 : 2)) std::abort();
        if (std::memcmp(&packet->target_ip, data + 24, 4) != 0) std::abort();
        if (reply.has_value() == packet->request) std::abort();
        if (reply && (reply->sender_mac != packet->sender_mac || reply->sender_ip != packet->sender_ip)) std::abort();
    } else if (reply) {
        std::abort();
    }
    if (!reply) return 0;
    if (size < platform::kArpPacketSize) std::abort();
    // Ethernet, IPv4, 6 and 4 bytes, operation 2.
    const std::uint8_t header[8] = {0x00, 0x01, 0x08, 0x00, 6, 4, 0x00, 0x02};
    if (std::memcmp(data, header, sizeof header) != 0) std::abort();
    if (std::memcmp(reply->sender_mac.data(), data + 8, 6) != 0) std::abort();
    if (std::memcmp(&reply->sender_ip, data + 14, 4) != 0) std::abort();
    (void)platform::FormatMac(reply->sender_mac);
    return 0;
}
