// Received discovery datagrams: the parser, then what an answer does to the
// device table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "discovery/device_table.h"
#include "discovery/ssdp_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 2048) return 0;  // the receive buffer holds at most 2047 bytes
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ssdp::Message m;
    if (!ssdp::ParseMessage(m, bytes.data(), bytes.size())) return 0;
    static ssdp::DeviceTable table;
    ssdp::DiscoveryArguments args;
    args.USER_ARGUMENT1 = std::string(ssdp::FieldText(m.mac));
    args.USER_ARGUMENT5 = (size % 2) ? "1" : "0";
    if (table.UsedCount() >= ssdp::DeviceTable::kUsableSlots) table.Clear();
    table.ApplyAnswer(m, args);
    return 0;
}
