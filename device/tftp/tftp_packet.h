#pragma once

// TFTP packets (RFC 1350) as this client sends and reads them.
//
// Requests and acknowledgements always go out as 516 bytes: the devices
// were built against a client that padded them with zeros, and some rely on
// it. An acknowledgement is written into the request's own buffer, so its
// padding keeps the rest of the request text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace device::tftp {

inline constexpr std::uint16_t kServerPort = 69;
inline constexpr std::size_t kBlockSize = 512;
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kPacketSize = kHeaderSize + kBlockSize;  // 516
// Room for "name\0mode\0" after the opcode.
inline constexpr std::size_t kRequestTextLimit = kPacketSize - 2;  // 514
// The only transfer mode this client uses.
inline constexpr std::string_view kOctetMode = "octet";

enum class Opcode : std::uint16_t { kReadRequest = 1, kWriteRequest = 2, kData = 3, kAck = 4, kError = 5 };

// Error codes of RFC 1350.
enum class ErrorCode : std::uint16_t {
    kNotDefined = 0,
    kFileNotFound = 1,
    kAccessViolation = 2,
    kDiskFull = 3,
    kIllegalOperation = 4,
    kUnknownTransferId = 5,
    kFileExists = 6,
    kNoSuchUser = 7,
};

using PacketBuffer = std::array<std::uint8_t, kPacketSize>;

// True when "name\0mode\0" fits the 514 bytes after the opcode and the name
// holds no zero byte.
bool RequestFits(std::string_view name, std::string_view mode);

// A read or write request padded with zeros to 516 bytes; nullopt when the
// name does not fit (RequestFits).
std::optional<PacketBuffer> BuildRequest(Opcode opcode, std::string_view name, std::string_view mode);

// Turns a request buffer into the acknowledgement of `block`: bytes 0-3 are
// overwritten, the other 512 bytes are kept.
void MakeAck(PacketBuffer& buffer, std::uint16_t block);

// A DATA packet: header then the payload (at most 512 bytes).
std::vector<std::uint8_t> BuildData(std::uint16_t block, std::span<const std::uint8_t> payload);

// An ERROR packet with its zero-terminated message.
std::vector<std::uint8_t> BuildError(ErrorCode code, std::string_view message);

// One received datagram, read as far as this client cares.
struct Packet {
    enum class Kind {
        kEmpty,  // no bytes
        kShort,  // 1 to 3 bytes: reported as a bad packet
        kData,   // opcode 3 with at most 512 data bytes
        kAck,    // opcode 4
        kError,  // opcode 5
        kOther,  // any other opcode, or DATA longer than 516 bytes
    };
    Kind kind = Kind::kEmpty;
    std::size_t size = 0;
    std::uint16_t block = 0;             // DATA, ACK
    std::uint16_t error_code = 0;        // ERROR
    std::string error_message;           // ERROR: printable ASCII only, at most 128 characters
    std::span<const std::uint8_t> data;  // DATA: the payload, a view into the bytes parsed
};

Packet ParsePacket(std::span<const std::uint8_t> bytes);

// A text from the network or a file name made safe for a log line: bytes
// outside printable ASCII become '?', and the text is cut at `limit` bytes.
std::string PrintableText(std::string_view text, std::size_t limit);

}  // namespace device::tftp
