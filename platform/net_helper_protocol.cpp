#include "platform/net_helper_protocol.h"

#include <charconv>

namespace platform::net_helper {

namespace {

// A decimal number without sign or leading zero, at most `max`.
bool ParseCount(std::string_view text, unsigned max, unsigned& value) {
    if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0')) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v > max) return false;
    value = v;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "XX:XX:XX:XX:XX:XX", upper-case hex digits as FormatMac writes them.
bool ParseMacText(std::string_view text, MacAddress& mac) {
    if (text.size() != 17) return false;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const int high = HexDigit(text[i * 3]);
        const int low = HexDigit(text[i * 3 + 1]);
        if (high < 0 || low < 0) return false;
        if (i + 1 < mac.size() && text[i * 3 + 2] != ':') return false;
        mac[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// Takes the next line (without its "\n") off the front of `text`; false when
// no complete line is left.
bool NextLine(std::string_view& text, std::string_view& line) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
}

bool StartsWith(std::string_view text, std::string_view prefix, std::string_view& rest) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    rest = text.substr(prefix.size());
    return true;
}

}  // namespace

const char* RefusalMessage(Status status) {
    switch (status) {
        case kNotPermitted:
            return "refused: caller is neither root nor in the group of the helper";
        case kStartFailed:
            return "refused: cannot set up a safe process";
        case kNotEthernet:
            return "refused: adapter is not broadcast-capable Ethernet";
        case kNoIpv4OnAdapter:
            return "refused: adapter holds no IPv4 address";
        case kAddressHeld:
            return "refused: address held by an interface of this machine";
        case kNetworkOnLink:
            return "refused: network already on an interface of this machine";
        case kNetworkRouted:
            return "refused: network already reached by a route";
        case kPublicNetwork:
            return "refused: public network not allowed by the administrator";
        case kAddressInUse:
            return "refused: address in use by another station";
        case kRightUnavailable:
            return "refused: cannot raise or clear the network right";
        case kBusy:
            return "refused: busy with another call";
        case kAdapterKind:
            return "refused: adapter is a bridge or bond port, or of a kind not offered";
        case kNoLog:
            return "refused: the system log cannot record the call";
        case kTimedOut:
            return "refused: the call did not end in time";
        default:
            return nullptr;
    }
}

int RefusalOfError(int error) {
    const int status = error - kRefusedErrorBase;
    return status >= kNotEthernet && status <= kTimedOut ? status : 0;
}

std::string AddedAnswer() { return "added\n"; }

std::string ProbeAnswer(const std::vector<MacAddress>& answers) {
    const std::size_t count = answers.size() < kMaxAnswers ? answers.size() : kMaxAnswers;
    std::string out = "answers " + std::to_string(count) + "\n";
    for (std::size_t i = 0; i < count; ++i) out += "mac " + FormatMac(answers[i]) + "\n";
    return out;
}

std::string ErrorAnswer(int error) { return "error " + std::to_string(error) + "\n"; }

bool ParseAnswer(std::string_view text, ParsedAnswer& answer) {
    if (text.size() > kMaxAnswerBytes) return false;
    ParsedAnswer parsed;
    std::string_view line;
    std::string_view rest;
    if (!NextLine(text, line)) return false;
    if (line == "added") {
        parsed.kind = ParsedAnswer::Kind::kAdded;
    } else if (StartsWith(line, "error ", rest)) {
        unsigned error = 0;
        if (!ParseCount(rest, 4095, error) || error == 0) return false;
        parsed.kind = ParsedAnswer::Kind::kError;
        parsed.error = static_cast<int>(error);
    } else if (StartsWith(line, "answers ", rest)) {
        unsigned count = 0;
        if (!ParseCount(rest, kMaxAnswers, count)) return false;
        parsed.kind = ParsedAnswer::Kind::kAnswers;
        for (unsigned i = 0; i < count; ++i) {
            MacAddress mac{};
            if (!NextLine(text, line) || !StartsWith(line, "mac ", rest) || !ParseMacText(rest, mac)) return false;
            parsed.answers.push_back(mac);
        }
    } else {
        return false;
    }
    if (!text.empty()) return false;
    answer = std::move(parsed);
    return true;
}

}  // namespace platform::net_helper
