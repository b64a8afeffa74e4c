#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "discovery/device_key.h"

namespace cli {

bool Options::Writes() const {
    switch (command) {
        case Command::kSetAddress:
        case Command::kResetNetwork:
        case Command::kParamsImport:
        case Command::kReboot:
        case Command::kFactoryReset:
        case Command::kFirmwareUpload:
            return true;
        default:
            return false;
    }
}

bool Options::ReachesByAddress() const {
    return command != Command::kFind && command != Command::kSetAddress && command != Command::kResetNetwork &&
           command != Command::kBlink;
}

std::optional<platform::MacAddress> ParseMacText(const std::string& text) {
    if (text.size() != 17) return std::nullopt;
    const char separator = text[2];
    if (separator != ':' && separator != '-') return std::nullopt;
    platform::MacAddress mac{};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t at = i * 3;
        if (i > 0 && text[at - 1] != separator) return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, value, 16);
        if (error != std::errc{} || end != text.data() + at + 2) return std::nullopt;
        mac[i] = static_cast<std::uint8_t>(value);
    }
    return mac;
}

std::optional<platform::MacAddress> ParseReportedMac(const std::string& text) { return ssdp::ParseReportedMac(text); }

}  // namespace cli
