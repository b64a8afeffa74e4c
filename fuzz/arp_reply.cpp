// ARP packets as the address probe reads them from its packet socket: the
// reply parser takes any bytes, and what it accepts is a well-formed reply
// whose sender fields it copies out unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/arp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<platform::ArpReply> reply = platform::ParseArpReply(data, size);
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
