// TFTP datagrams as the firmware page's client reads them, and the file
// names it announces to a device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "device/tftp/firmware_transfer.h"
#include "device/tftp/tftp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace device::tftp;
    const std::span<const std::uint8_t> bytes(data, size);
    const Packet p = ParsePacket(bytes);
    if (p.size != size) std::abort();
    switch (p.kind) {
        case Packet::Kind::kData:
            if (p.data.size() > kBlockSize || p.data.size() + kHeaderSize != size) std::abort();
            if (!p.data.empty() && p.data.data() != data + kHeaderSize) std::abort();
            break;
        case Packet::Kind::kError:
            if (p.error_message.size() > 128) std::abort();
            for (char c : p.error_message) {
                if (c < 0x20 || c > 0x7e) std::abort();
            }
            break;
        case Packet::Kind::kShort:
            if (size == 0 || size >= kHeaderSize) std::abort();
            break;
        default:
            break;
    }
    // The same bytes as a chosen file's name.
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    if (auto remote = RemoteFileName(name)) {
        if (!BuildRequest(Opcode::kWriteRequest, *remote, kOctetMode)) std::abort();
    }
    return 0;
}
