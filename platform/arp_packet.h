#pragma once

// The Ethernet/IPv4 ARP packet as a packet socket hands it over (after the
// link header): building the request of a probe and reading an answer.
// Plain bytes in, plain values out; no socket here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/udp_socket.h"

namespace platform {

using MacAddress = std::array<std::uint8_t, 6>;

inline constexpr std::size_t kArpPacketSize = 28;
inline constexpr std::uint16_t kEtherTypeArp = 0x0806;

// "%02X:%02X:%02X:%02X:%02X:%02X" with the given separator.
std::string FormatMac(const MacAddress& mac, char separator = ':');

// "Who has `target`? Tell `source`": the request a probe broadcasts.
std::array<std::uint8_t, kArpPacketSize> BuildArpRequest(const MacAddress& own, Ipv4 source, Ipv4 target);

// The station that answers: the sender of an ARP reply.
struct ArpReply {
    MacAddress sender_mac{};
    Ipv4 sender_ip = 0;  // network byte order
};

// Reads one received packet (`size` bytes, padding after the packet
// allowed): an Ethernet/IPv4 ARP reply gives its sender; anything else
// (too short, another hardware or protocol, a request) gives nothing.
std::optional<ArpReply> ParseArpReply(const std::uint8_t* data, std::size_t size);

// Any Ethernet/IPv4 ARP packet, request or reply, as the probes judge it.
struct ArpPacket {
    bool request = false;  // else a reply
    MacAddress sender_mac{};
    Ipv4 sender_ip = 0;  // network byte order
    Ipv4 target_ip = 0;
};
std::optional<ArpPacket> ParseArpPacket(const std::uint8_t* data, std::size_t size);

}  // namespace platform
