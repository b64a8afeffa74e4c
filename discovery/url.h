#pragma once

// A URL held both as text and as its components in the sense of RFC 3986
// (scheme, user info, host with its kind, port, path, query, fragment). The
// text is split the first time a component is needed, and rebuilt from the
// components when it is printed while it is not current.

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace urlkit {

class Url {
public:
    // Splitting a text failed, or a setter refused a value.
    struct parse_error : std::invalid_argument {
        explicit parse_error(const std::string& what) : std::invalid_argument(what) {}
        explicit parse_error(const char* what) : std::invalid_argument(what) {}
    };
    // Rebuilding the text from the components failed.
    struct build_error : std::runtime_error {
        explicit build_error(const std::string& what) : std::runtime_error(what) {}
        explicit build_error(const char* what) : std::runtime_error(what) {}
    };

    struct QueryEntry {
        std::string key;
        std::string value;
        bool operator==(const QueryEntry&) const = default;
    };

    // Kind of host: -1 none, 0 registered name, 4 IPv4, 6 IPv6, other values
    // an IPvFuture address of that version.
    using IpVersion = std::int8_t;

    Url() = default;
    // Stores the text; nothing is tested until a component is needed.
    explicit Url(std::string text) : url_(std::move(text)) {}
    Url(const Url&) = default;
    Url(Url&&) = default;
    Url& operator=(const Url& other);
    Url& operator=(Url&& other) noexcept;

    void ParseIfNeeded();
    void Parse();
    void Build();
    void Clear();

    const std::string& GetScheme();
    const std::string& GetUserInfo();
    const std::string& GetHost();
    IpVersion GetIpVersion();
    const std::string& GetPort();
    const std::string& GetPath();
    const std::vector<QueryEntry>& GetQuery();
    const std::string& GetFragment();
    // The text, rebuilt first when the components changed.
    const std::string& GetUrl();

    Url& SetScheme(const std::string& scheme);
    Url& SetUserInfo(const std::string& user_info);
    Url& SetHost(const std::string& host, IpVersion ip_version);
    Url& SetPort(const std::string& port);
    Url& SetPath(const std::string& path);
    Url& SetFragment(const std::string& fragment);

    // "Url:{url(...) scheme(...) ...}".
    void Print(std::ostream& out);

    bool IsParsed() const { return parsed_; }
    bool IsBuilt() const { return built_; }

private:
    std::string scheme_;
    std::string user_info_;
    std::string host_;
    std::string port_;
    std::string path_;
    std::vector<QueryEntry> query_;
    std::string fragment_;
    std::string url_;
    bool parsed_ = false;
    bool built_ = false;
    IpVersion ip_version_ = -1;
};

// Helpers of the URL class, open for tests.
namespace detail {
// True when every byte has at least one bit of the mask in the class table.
bool PassesMask(const std::string& text, std::uint8_t mask);
// A decimal number 0..65535 without leading zeros.
bool IsValidPort(const std::string& port);
// Four numbers 0..255 without leading zeros, joined by dots.
bool IsStrictIpv4(const std::string& text);
// RFC 4291 text form, 2 to 39 characters.
bool IsStrictIpv6(const std::string& text);
// RFC 5952 form of a valid literal; throws parse_error otherwise.
std::string NormalizeIpv6(const std::string& text);
std::string NormalizePath(const std::string& path);
std::string PercentDecode(const std::string& text, bool query);
std::string PercentEncode(const std::string& text, std::uint8_t mask);
}  // namespace detail

}  // namespace urlkit
