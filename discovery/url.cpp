#include "discovery/url.h"

#include <array>
#include <cstdio>

namespace urlkit {

namespace detail {

namespace {

constexpr std::uint8_t kUnreservedOrSubDelim = 0x01;
constexpr std::uint8_t kAt = 0x02;
constexpr std::uint8_t kColon = 0x04;
constexpr std::uint8_t kSlash = 0x08;
constexpr std::uint8_t kQuestion = 0x10;
constexpr std::uint8_t kPercent = 0x20;

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kUnreservedOrSubDelim;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kUnreservedOrSubDelim;
    for (int c = '0'; c <= '9'; ++c) t[c] = kUnreservedOrSubDelim;
    for (char c : std::string_view("-._~!$&'()*+,;=")) t[static_cast<unsigned char>(c)] = kUnreservedOrSubDelim;
    t['@'] = kAt;
    t[':'] = kColon;
    t['/'] = kSlash;
    t['?'] = kQuestion;
    t['%'] = kPercent;
    return t;
}

constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

bool AllOf(const std::string& s, bool (*pred)(char)) {
    for (char c : s) {
        if (!pred(c)) return false;
    }
    return true;
}

bool IsDigitOrDot(char c) { return IsDigit(c) || c == '.'; }
bool IsIpv6Char(char c) { return IsHexDigit(c) || c == ':' || c == '.'; }

// Digits and dots, 7 to 254 characters: the shape of an IPv4 host.
bool LooksLikeIpv4(const std::string& host) {
    return host.size() >= 7 && host.size() <= 254 && AllOf(host, IsDigitOrDot);
}
// Hexadecimal digits, ":" and ".", 2 to 254 characters.
bool LooksLikeIpv6(const std::string& host) {
    return host.size() >= 2 && host.size() <= 254 && AllOf(host, IsIpv6Char);
}

bool IsValidScheme(const std::string& s) {
    if (s.empty() || !IsAlpha(s[0])) return false;
    for (char c : s) {
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = s.find(sep, start);
        parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) return parts;
        start = p + 1;
    }
}

// Counts the 16-bit groups of one side of an IPv6 literal; an IPv4 tail
// (allowed only when `may_end_in_ipv4`) counts two. -1 when malformed.
int CountIpv6Groups(const std::string& side, bool may_end_in_ipv4) {
    if (side.empty()) return 0;
    std::vector<std::string> pieces = Split(side, ':');
    int count = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& p = pieces[i];
        if (p.find('.') != std::string::npos) {
            if (!may_end_in_ipv4 || i + 1 != pieces.size() || !IsStrictIpv4(p)) return -1;
            count += 2;
        } else {
            if (p.empty() || p.size() > 4 || !AllOf(p, IsHexDigit)) return -1;
            count += 1;
        }
    }
    return count;
}

std::string FormatGroup(unsigned g) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%x", g);  // NOLINT(cert-err33-c): a 16-bit group fits
    return buf;
}

}  // namespace

bool PassesMask(const std::string& text, std::uint8_t mask) {
    for (char c : text) {
        if ((kClasses[static_cast<unsigned char>(c)] & mask) == 0) return false;
    }
    return true;
}

bool IsValidPort(const std::string& port) {
    if (port.empty() || port.size() > 5 || !AllOf(port, IsDigit)) return false;
    if (port.size() > 1 && port[0] == '0') return false;
    return std::stol(port) <= 65535;
}

bool IsStrictIpv4(const std::string& text) {
    std::vector<std::string> parts = Split(text, '.');
    if (parts.size() != 4) return false;
    for (const std::string& p : parts) {
        if (p.empty() || p.size() > 3 || !AllOf(p, IsDigit)) return false;
        if (p.size() > 1 && p[0] == '0') return false;
        if (std::stoi(p) > 255) return false;
    }
    return true;
}

bool IsStrictIpv6(const std::string& text) {
    if (text.size() < 2 || text.size() > 39 || !AllOf(text, IsIpv6Char)) return false;
    std::size_t gap = text.find("::");
    if (gap == std::string::npos) return CountIpv6Groups(text, true) == 8;
    if (text.find("::", gap + 1) != std::string::npos) return false;
    std::string head = text.substr(0, gap);
    std::string tail = text.substr(gap + 2);
    int h = CountIpv6Groups(head, false);
    int t = CountIpv6Groups(tail, true);
    return h >= 0 && t >= 0 && h + t <= 7;
}

std::string NormalizeIpv6(const std::string& text) {
    const std::string failure = "IPv6 [" + text + "] is invalid";
    if (!LooksLikeIpv6(text)) throw Url::parse_error(failure);
    if (text == "::") return text;

    std::vector<std::string> pieces = Split(text, ':');
    // A "::" at the start or the end reads as one empty group.
    if (text.compare(0, 2, "::") == 0) pieces.erase(pieces.begin());
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "::") == 0) pieces.pop_back();
    std::string ipv4_tail;
    if (!pieces.empty() && pieces.back().size() > 5) {
        ipv4_tail = pieces.back();
        pieces.pop_back();
    }
    const std::size_t wanted = ipv4_tail.empty() ? 8 : 6;
    std::vector<unsigned> groups;
    bool gap_seen = false;
    for (const std::string& p : pieces) {
        if (p.empty()) {
            if (gap_seen) throw Url::parse_error(failure);
            gap_seen = true;
            std::size_t explicit_groups = pieces.size() - 1;
            if (explicit_groups >= wanted) throw Url::parse_error(failure);
            groups.insert(groups.end(), wanted - explicit_groups, 0u);
            continue;
        }
        if (p.size() > 4 || !AllOf(p, IsHexDigit)) throw Url::parse_error(failure);
        groups.push_back(static_cast<unsigned>(std::stoul(p, nullptr, 16)));
    }
    if (groups.size() != wanted) throw Url::parse_error(failure);

    // Longest run of two or more zero groups (the first of equal runs).
    std::size_t best_start = 0, best_len = 0;
    for (std::size_t i = 0; i < groups.size();) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < groups.size() && groups[j] == 0) ++j;
        if (j - i >= 2 && j - i > best_len) {
            best_start = i;
            best_len = j - i;
        }
        i = j;
    }
    std::string out;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (best_len > 0 && i == best_start) {
            out += "::";
            i += best_len - 1;
            continue;
        }
        if (!out.empty() && out.back() != ':') out += ':';
        out += FormatGroup(groups[i]);
    }
    if (!ipv4_tail.empty()) {
        if (!out.empty() && out.back() != ':') out += ':';
        out += ipv4_tail;
    }
    return out;
}

std::string NormalizePath(const std::string& path) {
    if (path.empty()) return path;
    std::vector<std::string> segments = Split(path, '/');
    std::vector<std::string> kept;
    bool trailing = false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string& s = segments[i];
        bool last = i + 1 == segments.size();
        if (s.empty() || s == ".") {
            if (last) trailing = true;
            continue;
        }
        if (s == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(s);
    }
    std::string out = path[0] == '/' ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    if (trailing && !kept.empty()) out += '/';
    return out;
}

std::string PercentDecode(const std::string& text, bool query) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])) {
                throw Url::parse_error("Invalid percent encoding");
            }
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (query && c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string PercentEncode(const std::string& text, std::uint8_t mask) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (kClasses[u] & mask) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

namespace {

std::string EncodeQueryText(const std::string& text, bool key) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case ' ':
                out += '+';
                break;
            case '&':
                out += "%26";
                break;
            case '+':
                out += "%2B";
                break;
            case ';':
                out += "%3B";
                break;
            case '=':
                if (key)
                    out += "%3D";
                else
                    out += '=';
                break;
            default:
                out += PercentEncode(std::string(1, c), 0x1F);
                break;
        }
    }
    return out;
}

}  // namespace

}  // namespace detail

using namespace detail;

Url& Url::operator=(const Url& other) {
    if (this == &other) return *this;
    if (other.parsed_) {
        scheme_ = other.scheme_;
        user_info_ = other.user_info_;
        host_ = other.host_;
        port_ = other.port_;
        path_ = other.path_;
        query_ = other.query_;
        fragment_ = other.fragment_;
        ip_version_ = other.ip_version_;
    }
    if (!other.parsed_ || other.built_) url_ = other.url_;
    parsed_ = other.parsed_;
    built_ = other.built_;
    return *this;
}

Url& Url::operator=(Url&& other) noexcept {
    if (this == &other) return *this;
    if (other.parsed_) {
        scheme_ = std::move(other.scheme_);
        user_info_ = std::move(other.user_info_);
        host_ = std::move(other.host_);
        port_ = std::move(other.port_);
        path_ = std::move(other.path_);
        query_ = std::move(other.query_);
        fragment_ = std::move(other.fragment_);
        ip_version_ = other.ip_version_;
    }
    if (!other.parsed_ || other.built_) url_ = std::move(other.url_);
    parsed_ = other.parsed_;
    built_ = other.built_;
    return *this;
}

void Url::ParseIfNeeded() {
    if (!parsed_) Parse();
}

void Url::Clear() {
    scheme_.clear();
    user_info_.clear();
    host_.clear();
    port_.clear();
    path_.clear();
    query_.clear();
    fragment_.clear();
    url_.clear();
    ip_version_ = -1;
    parsed_ = true;
    built_ = true;
}

void Url::Parse() {
    if (url_.empty()) {
        Clear();
        return;
    }
    const std::string& u = url_;
    if (u.size() > 8000) throw parse_error("URI is longer than 8000 characters");
    const std::size_t npos = std::string::npos;

    std::string scheme, user_info, host, port, path, query_text, fragment;
    IpVersion ip_version = -1;
    bool has_query = false;

    std::size_t pos = 0;
    std::size_t found = u.find_first_of(":/?#");
    if (found != npos && u[found] == ':') {
        scheme = u.substr(0, found);
        if (!IsValidScheme(scheme)) throw parse_error("Scheme in '" + u + "' is invalid");
        pos = found + 1;
        found = u.find_first_of("/?#", pos);
    }
    if (found != npos && u[found] == '/' && u.compare(pos, 2, "//") == 0) {
        const std::size_t auth_start = pos + 2;
        std::size_t auth_end = u.find_first_of("/?#", auth_start);
        if (auth_end == npos) auth_end = u.size();
        const std::string auth = u.substr(auth_start, auth_end - auth_start);
        const std::string host_failure = "Host address in '" + u + "' is invalid";
        std::size_t hp = 0;
        std::size_t at = auth.find('@');
        if (at != npos) {
            user_info = auth.substr(0, at);
            if (!PassesMask(user_info, kUnreservedOrSubDelim | kColon)) {
                throw parse_error("User info in '" + u + "' is invalid");
            }
            hp = at + 1;
        }
        std::size_t port_start = npos;
        if (hp < auth.size() && auth[hp] == '[') {
            std::size_t close = auth.find(']', hp);
            if (close == npos) throw parse_error("Missing ] in '" + u + "'");
            std::string inside = auth.substr(hp + 1, close - hp - 1);
            if (!inside.empty() && inside[0] == 'v') {
                if (inside.size() < 3 || !IsHexDigit(inside[1]) || inside[2] != '.' ||
                    !PassesMask(inside.substr(3), kUnreservedOrSubDelim | kColon)) {
                    throw parse_error(host_failure);
                }
                ip_version = static_cast<IpVersion>(HexValue(inside[1]));
                host = inside.substr(3);
            } else if (LooksLikeIpv6(inside) && IsStrictIpv6(inside)) {
                ip_version = 6;
                host = inside;
            } else {
                throw parse_error(host_failure);
            }
            if (close + 1 < auth.size() && auth[close + 1] == ':') port_start = close + 2;
        } else {
            std::size_t colon = auth.find(':', hp);
            host = auth.substr(hp, colon == npos ? npos : colon - hp);
            if (LooksLikeIpv4(host)) {
                ip_version = 4;
            } else if (PassesMask(host, kUnreservedOrSubDelim)) {
                ip_version = 0;
            } else {
                throw parse_error(host_failure);
            }
            if (colon != npos) port_start = colon + 1;
        }
        if (port_start != npos) {
            port = auth.substr(port_start);
            if (!IsValidPort(port)) throw parse_error("Port '" + port + "' in '" + u + "' is invalid");
        }
        pos = auth_end;
    }

    std::size_t path_end = u.find_first_of("?#", pos);
    if (path_end == npos) path_end = u.size();
    path = u.substr(pos, path_end - pos);
    if (!PassesMask(path, kUnreservedOrSubDelim | kAt | kColon | kSlash | kPercent)) {
        throw parse_error("Path '" + path + "' in '" + u + "' is invalid");
    }
    pos = path_end;
    if (pos < u.size() && u[pos] == '?') {
        std::size_t q_end = u.find('#', pos + 1);
        if (q_end == npos) q_end = u.size();
        query_text = u.substr(pos + 1, q_end - pos - 1);
        has_query = true;
        pos = q_end;
    }
    if (pos < u.size() && u[pos] == '#') {
        fragment = u.substr(pos + 1);
        if (!PassesMask(fragment, 0x3F)) throw parse_error("Fragment '" + fragment + "' in '" + u + "' is invalid");
    }

    std::vector<QueryEntry> query;
    if (has_query && !query_text.empty()) {
        std::size_t p = 0;
        for (;;) {
            std::size_t key_end = query_text.find_first_of("=;&", p);
            std::string key = query_text.substr(p, key_end == npos ? npos : key_end - p);
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): the error path only
            if (!PassesMask(key, 0x3F)) throw parse_error("Query key '" + key + "' in '" + u + "' is invalid");
            std::string value;
            std::size_t next = key_end;
            if (key_end != npos && query_text[key_end] == '=') {
                std::size_t value_end = query_text.find_first_of(";&", key_end + 1);
                value = query_text.substr(key_end + 1, value_end == npos ? npos : value_end - key_end - 1);
                if (!PassesMask(value, 0x3F))
                    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): the error path only
                    throw parse_error("Query value '" + value + "' in '" + u + "' is invalid");
                next = value_end;
            }
            query.push_back({PercentDecode(key, true), PercentDecode(value, true)});
            if (next == npos) break;
            p = next + 1;
            if (p == query_text.size()) {
                query.push_back({});
                break;
            }
        }
    }

    // Everything checked: store the components.
    std::string decoded_host = PercentDecode(host, false);
    if (ip_version == 0) decoded_host = Lower(decoded_host);
    if (ip_version == 6) decoded_host = NormalizeIpv6(decoded_host);
    std::string decoded_user_info = PercentDecode(user_info, false);
    std::string decoded_path = NormalizePath(PercentDecode(path, false));
    std::string decoded_fragment = PercentDecode(fragment, false);

    scheme_ = Lower(scheme);
    user_info_ = std::move(decoded_user_info);
    host_ = std::move(decoded_host);
    ip_version_ = ip_version;
    port_ = port;
    path_ = std::move(decoded_path);
    query_ = std::move(query);
    fragment_ = std::move(decoded_fragment);
    parsed_ = true;
}

void Url::Build() {
    ParseIfNeeded();
    std::string out;
    if (!scheme_.empty()) out += scheme_ + ":";
    if (host_.empty()) {
        if (!user_info_.empty()) throw build_error("User info defined, but host is empty");
        if (!port_.empty()) throw build_error("Port defined, but host is empty");
        std::size_t colon = path_.find(':');
        std::size_t slash = path_.find('/');
        if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
            throw build_error("The first segment of the relative path can't contain ':'");
        }
    } else {
        out += "//";
        if (!user_info_.empty()) out += PercentEncode(user_info_, kUnreservedOrSubDelim | kColon) + "@";
        if (ip_version_ == 0 || ip_version_ == 4) {
            out += host_;
        } else if (ip_version_ == 6) {
            out += "[" + host_ + "]";
        } else {
            char v[4];
            // NOLINTNEXTLINE(cert-err33-c): an 8-bit value fits
            std::snprintf(v, sizeof v, "%x", static_cast<unsigned>(static_cast<std::uint8_t>(ip_version_)));
            out += "[v" + std::string(v) + "." + host_ + "]";
        }
        bool default_port = (scheme_ == "http" && port_ == "80") || (scheme_ == "https" && port_ == "443");
        if (!port_.empty() && !default_port) out += ":" + port_;
    }
    if (!path_.empty()) {
        if (path_[0] != '/' && !host_.empty()) throw build_error("Path must start with '/' when host is not empty");
        out += PercentEncode(path_, 0x0F);
    }
    if (!query_.empty()) {
        out += "?";
        for (std::size_t i = 0; i < query_.size(); ++i) {
            const QueryEntry& e = query_[i];
            if (e.key.empty()) throw build_error(i == 0 ? "First query entry has no key" : "A query entry has no key");
            if (i > 0) out += "&";
            out += EncodeQueryText(e.key, true);
            if (!e.value.empty()) out += "=" + EncodeQueryText(e.value, false);
        }
    }
    if (!fragment_.empty()) out += "#" + PercentEncode(fragment_, 0x1F);
    url_ = std::move(out);
    built_ = true;
}

const std::string& Url::GetScheme() {
    ParseIfNeeded();
    return scheme_;
}
const std::string& Url::GetUserInfo() {
    ParseIfNeeded();
    return user_info_;
}
const std::string& Url::GetHost() {
    ParseIfNeeded();
    return host_;
}
Url::IpVersion Url::GetIpVersion() {
    ParseIfNeeded();
    return ip_version_;
}
const std::string& Url::GetPort() {
    ParseIfNeeded();
    return port_;
}
const std::string& Url::GetPath() {
    ParseIfNeeded();
    return path_;
}
const std::vector<Url::QueryEntry>& Url::GetQuery() {
    ParseIfNeeded();
    return query_;
}
const std::string& Url::GetFragment() {
    ParseIfNeeded();
    return fragment_;
}
const std::string& Url::GetUrl() {
    ParseIfNeeded();
    if (!built_) Build();
    return url_;
}

Url& Url::SetScheme(const std::string& scheme) {
    if (!IsValidScheme(scheme)) throw parse_error("Invalid scheme '" + scheme + "'");
    std::string lower = Lower(scheme);
    ParseIfNeeded();
    if (lower != scheme_) {
        scheme_ = lower;
        if ((scheme_ == "http" && port_ == "80") || (scheme_ == "https" && port_ == "443")) port_.clear();
        built_ = false;
    }
    return *this;
}

Url& Url::SetUserInfo(const std::string& user_info) {
    if (user_info.size() > 256) throw parse_error("User info is longer than 256 characters '" + user_info + "'");
    ParseIfNeeded();
    if (user_info != user_info_) {
        user_info_ = user_info;
        built_ = false;
    }
    return *this;
}

Url& Url::SetHost(const std::string& host, IpVersion ip_version) {
    if (host.size() > 253) throw parse_error("Host is longer than 253 characters '" + host + "'");
    std::string stored = host;
    IpVersion version = ip_version;
    if (host.empty()) {
        version = -1;
    } else if (LooksLikeIpv4(host)) {
        if (!IsStrictIpv4(host)) throw parse_error("Invalid IPv4 address '" + host + "'");
        version = 4;
    } else if (ip_version == 0 || ip_version == 4 || ip_version == 6) {
        if (LooksLikeIpv6(host)) {
            if (!IsStrictIpv6(host)) throw parse_error("Invalid IPv6 address '" + host + "'");
            stored = NormalizeIpv6(host);
            version = 6;
        } else {
            if (!PassesMask(host, kUnreservedOrSubDelim)) throw parse_error("Invalid host '" + host + "'");
            stored = Lower(host);
            version = 0;
        }
    } else if (!LooksLikeIpv6(host)) {
        throw parse_error("Invalid IPvFuture address '" + host + "'");
    }
    ParseIfNeeded();
    if (stored != host_ || version != ip_version_) {
        host_ = stored;
        ip_version_ = version;
        built_ = false;
    }
    return *this;
}

Url& Url::SetPort(const std::string& port) {
    if (!IsValidPort(port)) throw parse_error("Invalid port '" + port + "'");
    ParseIfNeeded();
    std::string stored = port;
    if ((scheme_ == "http" && port == "80") || (scheme_ == "https" && port == "443")) stored.clear();
    if (stored != port_) {
        port_ = stored;
        built_ = false;
    }
    return *this;
}

Url& Url::SetPath(const std::string& path) {
    if (path.size() > 8000) throw parse_error("Path is longer than 8000 characters '" + path + "'");
    std::string stored = NormalizePath(path);
    ParseIfNeeded();
    if (stored != path_) {
        path_ = stored;
        built_ = false;
    }
    return *this;
}

Url& Url::SetFragment(const std::string& fragment) {
    if (fragment.size() > 256) throw parse_error("Fragment is longer than 256 characters '" + fragment + "'");
    ParseIfNeeded();
    if (fragment != fragment_) {
        fragment_ = fragment;
        built_ = false;
    }
    return *this;
}

void Url::Print(std::ostream& out) {
    ParseIfNeeded();
    if (!built_) Build();
    out << "Url:{url(" << url_ << ")";
    if (!scheme_.empty()) out << " scheme(" << scheme_ << ")";
    if (!user_info_.empty()) out << " user_info(" << user_info_ << ")";
    if (!host_.empty()) {
        out << " host(" << host_ << ")";
        if (ip_version_ != -1) out << " IPv(" << static_cast<int>(ip_version_) << ")";
    }
    if (!port_.empty()) out << " port(" << port_ << ")";
    if (!path_.empty()) out << " path(" << path_ << ")";
    if (!query_.empty()) {
        std::string entries;
        for (const QueryEntry& e : query_) entries += "<key(" + e.key + ") val(" + e.value + ")> ";
        entries.pop_back();
        out << " query(" << entries << ")";
    }
    if (!fragment_.empty()) out << "fragment(" << fragment_ << ") ";
    out << "}";
}

}  // namespace urlkit
