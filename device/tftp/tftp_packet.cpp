#include "device/tftp/tftp_packet.h"

#include <algorithm>

namespace device::tftp {

namespace {

constexpr std::size_t kMaxErrorMessage = 128;

void PutU16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value & 0xff);
}

std::uint16_t GetU16(const std::uint8_t* in) { return static_cast<std::uint16_t>((in[0] << 8) | in[1]); }

}  // namespace

bool RequestFits(std::string_view name, std::string_view mode) {
    if (name.find('\0') != std::string_view::npos || mode.find('\0') != std::string_view::npos) return false;
    return name.size() + 1 + mode.size() + 1 <= kRequestTextLimit;
}

std::optional<PacketBuffer> BuildRequest(Opcode opcode, std::string_view name, std::string_view mode) {
    if (!RequestFits(name, mode)) return std::nullopt;
    PacketBuffer buffer{};
    PutU16(buffer.data(), static_cast<std::uint16_t>(opcode));
    std::uint8_t* text = buffer.data() + 2;
    std::copy(name.begin(), name.end(), text);
    text += name.size() + 1;
    std::copy(mode.begin(), mode.end(), text);
    return buffer;
}

void MakeAck(PacketBuffer& buffer, std::uint16_t block) {
    PutU16(buffer.data(), static_cast<std::uint16_t>(Opcode::kAck));
    PutU16(buffer.data() + 2, block);
}

std::vector<std::uint8_t> BuildData(std::uint16_t block, std::span<const std::uint8_t> payload) {
    const std::size_t n = std::min(payload.size(), kBlockSize);
    std::vector<std::uint8_t> out(kHeaderSize + n);
    PutU16(out.data(), static_cast<std::uint16_t>(Opcode::kData));
    PutU16(out.data() + 2, block);
    std::copy_n(payload.begin(), n, out.begin() + kHeaderSize);
    return out;
}

std::vector<std::uint8_t> BuildError(ErrorCode code, std::string_view message) {
    std::vector<std::uint8_t> out(kHeaderSize + message.size() + 1);
    PutU16(out.data(), static_cast<std::uint16_t>(Opcode::kError));
    PutU16(out.data() + 2, static_cast<std::uint16_t>(code));
    std::copy(message.begin(), message.end(), out.begin() + kHeaderSize);
    return out;
}

std::string PrintableText(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit));
    for (char c : text.substr(0, std::min(text.size(), limit))) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u < 0x7f ? c : '?');
    }
    return out;
}

Packet ParsePacket(std::span<const std::uint8_t> bytes) {
    Packet p;
    p.size = bytes.size();
    if (bytes.empty()) return p;
    if (bytes.size() < kHeaderSize) {
        p.kind = Packet::Kind::kShort;
        return p;
    }
    const std::uint16_t opcode = GetU16(bytes.data());
    const std::uint16_t second = GetU16(bytes.data() + 2);
    switch (static_cast<Opcode>(opcode)) {
        case Opcode::kData:
            if (bytes.size() > kPacketSize) {
                p.kind = Packet::Kind::kOther;
                return p;
            }
            p.kind = Packet::Kind::kData;
            p.block = second;
            p.data = bytes.subspan(kHeaderSize);
            return p;
        case Opcode::kAck:
            p.kind = Packet::Kind::kAck;
            p.block = second;
            return p;
        case Opcode::kError: {
            p.kind = Packet::Kind::kError;
            p.error_code = second;
            auto rest = bytes.subspan(kHeaderSize);
            auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
            std::string_view text(reinterpret_cast<const char*>(rest.data()),
                                  static_cast<std::size_t>(end - rest.begin()));
            p.error_message = PrintableText(text, kMaxErrorMessage);
            return p;
        }
        default:
            p.kind = Packet::Kind::kOther;
            return p;
    }
}

}  // namespace device::tftp
