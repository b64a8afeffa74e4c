#include "discovery/ssdp_message.h"

#include <cstring>
#include <stdexcept>

namespace ssdp {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kSearchLine = "NK-SEARCH * HTTP/1.1\r\n";
constexpr std::string_view kNotifyLine = "NK-NOTIFY * HTTP/1.1\r\n";
constexpr std::string_view kOkLine = "HTTP/1.1 200 OK\r\n";

bool IsPrintable(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && !IsPrintable(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && !IsPrintable(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool SameKey(std::string_view key, std::string_view name) {
    if (key.size() != name.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char a = key[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != name[i]) return false;
    }
    return true;
}

bool StartsWith(const char* data, std::size_t length, std::string_view line) {
    return length > line.size() && std::memcmp(data, line.data(), line.size()) == 0;
}

// "Windows/6.1 product/version", the request's USER-AGENT and the device
// side's SERVER value.
std::string AgentText(const std::string& os_version, const std::string& product, const std::string& version) {
    return "Windows/" + os_version + " " + product + "/" + version;
}

void RefuseControlBytes(std::string_view what, std::string_view text) {
    if (HasControlByte(text)) {
        throw std::invalid_argument(std::string(what) +
                                    " holds a control character (CR, LF or another byte below 0x20); "
                                    "the request is not sent");
    }
}

}  // namespace

void Message::Clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

bool HasControlByte(std::string_view text) {
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

bool ParseHeaderLine(Message& m, const char* data, std::size_t first, std::size_t last) {
    if (last < first) return false;
    std::string_view line(data + first, last - first + 1);
    if (line.front() == ':') return false;
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon + 1 == line.size()) return false;
    std::string_view key = Trim(line.substr(0, colon));
    std::string_view value = Trim(line.substr(colon + 1));
    if (key.empty() || value.empty()) return false;

    // A header that occurs again replaces its whole field.
    if (SameKey(key, "st") || SameKey(key, "nt"))
        CopyText(m.search_target, value, 127);
    else if (SameKey(key, "usn"))
        CopyText(m.usn, value, 127);
    else if (SameKey(key, "location"))
        CopyText(m.location, value, 255);
    else if (SameKey(key, "sm_id"))
        CopyText(m.sm_id, value, 127);
    else if (SameKey(key, "dev_type"))
        CopyText(m.device_type, value, 127);
    else if (SameKey(key, "fw_version"))
        CopyText(m.firmware_version, value, 127);
    else if (SameKey(key, "nts"))
        CopyText(m.notification_subtype, value, 127);
    else if (SameKey(key, "mac"))
        CopyText(m.mac, value, 127);
    else if (SameKey(key, "gateway"))
        CopyText(m.gateway, value, 127);
    else if (SameKey(key, "mask"))
        CopyText(m.mask, value, 127);
    else if (SameKey(key, "ip"))
        CopyText(m.ip, value, 127);
    else if (SameKey(key, "flag"))
        CopyText(m.flag, value, 127);
    else if (SameKey(key, "info_1"))
        CopyText(m.info_1, value, 127);
    else if (SameKey(key, "info_2"))
        CopyText(m.info_2, value, 127);
    else if (SameKey(key, "info_3"))
        CopyText(m.info_3, value, 127);
    else
        return false;
    return true;
}

bool ParseMessage(Message& m, const char* data, std::size_t length) {
    if (data == nullptr) return false;
    if (std::memchr(data, 0, length) != nullptr) return false;

    std::size_t pos = 0;
    if (StartsWith(data, length, kSearchLine)) {
        CopyText(m.method, "NK-SEARCH");
        pos = kSearchLine.size();
    } else if (StartsWith(data, length, kNotifyLine)) {
        CopyText(m.method, "NK-NOTIFY");
        pos = kNotifyLine.size();
    } else if (StartsWith(data, length, kOkLine)) {
        CopyText(m.method, "OK");
        pos = kOkLine.size();
    } else {
        return false;
    }

    // A line ends at CR LF with at least one byte before the CR; a lone LF or
    // an empty line stays part of the line that follows.
    std::size_t start = pos;
    for (std::size_t i = pos + 1; i < length; ++i) {
        if (data[i] == '\n' && data[i - 1] == '\r' && i - 1 > start) {
            ParseHeaderLine(m, data, start, i - 2);
            start = i + 1;
        }
    }
    return true;
}

std::string BuildSearchRequest(const SearchRequestTexts& t) {
    std::string target = t.search_target.empty() ? "ssdp:all" : t.search_target;
    RefuseControlBytes("The search target", target);
    RefuseControlBytes("The product text", t.product);
    RefuseControlBytes("The version text", t.version);
    RefuseControlBytes("The operating-system version", t.os_version);
    for (int i = 0; i < 5; ++i) {
        RefuseControlBytes("USER_ARGUMENT" + std::to_string(i + 1), t.user_argument[i]);
    }
    std::string r;
    r += "NK-SEARCH * HTTP/1.1\r\n";
    r += "HOST:" + t.host + ":" + t.port + "\r\n";
    r += "MAN:\"ssdp:discover\"\r\n";
    r += "MX:5\r\n";
    r += "ST:" + target + "\r\n";
    r += "USER-AGENT:" + AgentText(t.os_version, t.product, t.version) + "\r\n";
    for (int i = 0; i < 5; ++i) {
        r += "USER_ARGUMENT" + std::to_string(i + 1) + ":" + t.user_argument[i] + "\r\n";
    }
    r += kCrLf;
    return r;
}

std::string BuildAliveNotification(const DeviceSideTexts& t) {
    std::string r;
    r += "NK-NOTIFY * HTTP/1.1\r\n";
    r += "HOST:" + t.host + ":" + t.port + "\r\n";
    r += "CACHE-CONTROL:max-age=" + std::to_string(t.max_age_seconds) + "\r\n";
    r += "LOCATION:" + t.location + "\r\n";
    r += "SERVER:" + AgentText(t.os_version, t.product, t.version) + "\r\n";
    r += "NT:" + t.search_target + "\r\n";
    r += "NTS:ssdp:alive\r\n";
    r += "USN:" + t.usn + "\r\n";
    if (!t.sm_id.empty()) r += "SM_ID:" + t.sm_id + "\r\n";
    if (!t.device_type.empty()) r += "DEV_TYPE:" + t.device_type + "\r\n";
    r += kCrLf;
    return r;
}

std::string BuildByeByeNotification(const DeviceSideTexts& t) {
    std::string r;
    r += "NK-NOTIFY * HTTP/1.1\r\n";
    r += "HOST:" + t.host + ":" + t.port + "\r\n";
    r += "NT:" + t.search_target + "\r\n";
    r += "NTS:ssdp:byebye\r\n";
    r += "USN:" + t.usn + "\r\n";
    r += kCrLf;
    return r;
}

std::string BuildSearchResponse(const DeviceSideTexts& t) {
    std::string r;
    r += "HTTP/1.1 200 OK\r\n";
    r += "CACHE-CONTROL:max-age=" + std::to_string(t.max_age_seconds) + "\r\n";
    r += "DATE:\r\n";
    r += "EXT:\r\n";
    r += "LOCATION:" + t.location + "\r\n";
    r += "SERVER:" + AgentText(t.os_version, t.product, t.version) + "\r\n";
    r += "ST:" + t.search_target + "\r\n";
    r += "USN:" + t.usn + "\r\n";
    if (!t.sm_id.empty()) r += "SM_ID: " + t.sm_id + "\r\n";
    if (!t.device_type.empty()) r += "DEV_TYPE: " + t.device_type + "\r\n";
    r += kCrLf;
    return r;
}

}  // namespace ssdp
