#pragma once

// Fixed values of the discovery protocol that the program and the test
// devices share.

#include <cstdint>
#include <string>

namespace ssdp {

// Multicast group and port of the discovery exchange.
inline constexpr const char* kDiscoveryGroup = "239.255.255.250";
inline constexpr std::uint16_t kDiscoveryPort = 1901;
// Configuration URL of the finder: scheme http, the group and the port.
inline constexpr const char* kDiscoveryUrl = "http://239.255.255.250:1901";

// URN namespace of the maker's search target, set here and only here. The
// devices answer only a search whose target equals DiscoverySearchTarget()
// byte for byte, so this must be the namespace that the devices' firmware
// uses.
inline constexpr const char* kMakerUrnNamespace = "schemas-norvik-com";

// "urn:" + kMakerUrnNamespace + ":service:DiscoveryAndConfiguration".
inline std::string DiscoverySearchTarget() {
    return std::string("urn:") + kMakerUrnNamespace + ":service:DiscoveryAndConfiguration";
}

// Product and version texts of the program's request (USER-AGENT line).
inline constexpr const char* kDiscoveryProduct = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
inline constexpr const char* kDiscoveryVersion = "aa";

// The prompt that follows the exchange's diagnostic lines on standard output.
inline constexpr const char* kConsolePrompt = "service_command>";

// Time limits of one exchange, in milliseconds: answers are collected in
// waits of at most kAnswerWaitMs until the exchange's duration has passed.
inline constexpr int kAnswerWaitMs = 50;
inline constexpr int kSearchDurationMs = 1500;
inline constexpr int kSettingDurationMs = 500;
inline constexpr int kBlinkDurationMs = 0;

}  // namespace ssdp
