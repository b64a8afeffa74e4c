#include "discovery/device_key.h"

#include <algorithm>
#include <charconv>

#include "discovery/device_table.h"

namespace ssdp {

namespace {

std::optional<platform::MacAddress> ParseBytes(std::string_view text, std::size_t stride) {
    platform::MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const char* at = text.data() + i * stride;
        if (stride == 3 && i > 0 && at[-1] != ':' && at[-1] != '-') return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(at, at + 2, value, 16);
        if (error != std::errc{} || end != at + 2) return std::nullopt;
        mac[i] = static_cast<std::uint8_t>(value);
    }
    return mac;
}

}  // namespace

std::optional<platform::MacAddress> ParseReportedMac(std::string_view text) {
    if (text.size() == 17) return ParseBytes(text, 3);
    if (text.size() == 12) return ParseBytes(text, 2);
    return std::nullopt;
}

std::string DeviceKey(std::string_view mac) {
    if (const auto parsed = ParseReportedMac(mac)) return platform::FormatMac(*parsed, ':');
    return std::string(mac.substr(0, std::min(mac.size(), kMacFieldBytes)));
}

bool SameDeviceMac(std::string_view a, std::string_view b) { return DeviceKey(a) == DeviceKey(b); }

}  // namespace ssdp
