#include "platform/arp_packet.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Offsets of the fields in the packet.
constexpr std::size_t kHardwareType = 0;
constexpr std::size_t kProtocolType = 2;
constexpr std::size_t kHardwareLength = 4;
constexpr std::size_t kProtocolLength = 5;
constexpr std::size_t kOperation = 6;
constexpr std::size_t kSenderMac = 8;
constexpr std::size_t kSenderIp = 14;
constexpr std::size_t kTargetIp = 24;

constexpr std::uint16_t kHardwareEthernet = 1;
constexpr std::uint16_t kProtocolIpv4 = 0x0800;
constexpr std::uint16_t kOperationRequest = 1;
constexpr std::uint16_t kOperationReply = 2;

std::uint16_t ReadBig16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

void WriteBig16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

std::string FormatMac(const MacAddress& mac, char separator) {
    char text[18];
    // NOLINTNEXTLINE(cert-err33-c): six bytes and five separators fill 18 bytes exactly
    std::snprintf(text, sizeof text, "%02X%c%02X%c%02X%c%02X%c%02X%c%02X", mac[0], separator, mac[1], separator, mac[2],
                  separator, mac[3], separator, mac[4], separator, mac[5]);
    return text;
}

std::array<std::uint8_t, kArpPacketSize> BuildArpRequest(const MacAddress& own, Ipv4 source, Ipv4 target) {
    std::array<std::uint8_t, kArpPacketSize> packet{};
    WriteBig16(&packet[kHardwareType], kHardwareEthernet);
    WriteBig16(&packet[kProtocolType], kProtocolIpv4);
    packet[kHardwareLength] = 6;
    packet[kProtocolLength] = 4;
    WriteBig16(&packet[kOperation], kOperationRequest);
    std::memcpy(&packet[kSenderMac], own.data(), own.size());
    std::memcpy(&packet[kSenderIp], &source, 4);
    // The target's hardware address is the unknown: zeros.
    std::memcpy(&packet[kTargetIp], &target, 4);
    return packet;
}

std::optional<ArpReply> ParseArpReply(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < kArpPacketSize) return std::nullopt;
    if (ReadBig16(&data[kHardwareType]) != kHardwareEthernet || ReadBig16(&data[kProtocolType]) != kProtocolIpv4 ||
        data[kHardwareLength] != 6 || data[kProtocolLength] != 4 || ReadBig16(&data[kOperation]) != kOperationReply) {
        return std::nullopt;
    }
    ArpReply reply;
    std::memcpy(reply.sender_mac.data(), &data[kSenderMac], reply.sender_mac.size());
    std::memcpy(&reply.sender_ip, &data[kSenderIp], 4);
    return reply;
}

std::optional<ArpPacket> ParseArpPacket(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < kArpPacketSize) return std::nullopt;
    if (ReadBig16(&data[kHardwareType]) != kHardwareEthernet || ReadBig16(&data[kProtocolType]) != kProtocolIpv4 ||
        data[kHardwareLength] != 6 || data[kProtocolLength] != 4) {
        return std::nullopt;
    }
    const std::uint16_t operation = ReadBig16(&data[kOperation]);
    if (operation != kOperationRequest && operation != kOperationReply) return std::nullopt;
    ArpPacket packet;
    packet.request = operation == kOperationRequest;
    std::memcpy(packet.sender_mac.data(), &data[kSenderMac], packet.sender_mac.size());
    std::memcpy(&packet.sender_ip, &data[kSenderIp], 4);
    std::memcpy(&packet.target_ip, &data[kTargetIp], 4);
    return packet;
}

}  // namespace platform
