#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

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

bool Options::NeedsSearch() const {
    if (all) return true;
    // A known device came with what a search would find.
    if (std::any_of(devices.begin(), devices.end(), [](const DeviceId& d) { return d.by_mac && !d.known; })) {
        return true;
    }
    // A reboot goes through the parameter page's link, which needs the
    // device's type.
    if ((command == Command::kFirmwareUpload && !Reboots()) || command == Command::kFirmwareLog ||
        command == Command::kFind) {
        return false;
    }
    return std::any_of(devices.begin(), devices.end(), [](const DeviceId& d) { return !d.known; });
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

std::optional<platform::MacAddress> ParseReportedMac(const std::string& text) {
    if (text.size() == 17) {
        std::string normal = text;
        for (std::size_t i = 2; i < normal.size(); i += 3) normal[i] = ':';
        return ParseMacText(normal);
    }
    if (text.size() == 12) {
        std::string spaced;
        for (std::size_t i = 0; i < 12; i += 2) spaced += (i > 0 ? ":" : "") + text.substr(i, 2);
        return ParseMacText(spaced);
    }
    return std::nullopt;
}

}  // namespace cli
