#include "helper/net_helper_config.h"

#include "helper/root_file_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <optional>

namespace nethelper {

namespace {

constexpr std::size_t kMaxFileBytes = std::size_t{64} * 1024;

std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<Network> ParseNetwork(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view address_text = text.substr(0, slash);
    const std::string_view length_text = text.substr(slash + 1);
    if (address_text.size() < 7 || address_text.size() > 15 ||
        !std::all_of(address_text.begin(), address_text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        return std::nullopt;
    const std::optional<Ipv4> address = platform::ParseIpv4(address_text);
    if (!address) return std::nullopt;
    int length = -1;
    if (length_text.empty() || length_text.size() > 2 || (length_text.size() > 1 && length_text[0] == '0'))
        return std::nullopt;
    const auto [end, ec] = std::from_chars(length_text.data(), length_text.data() + length_text.size(), length);
    if (ec != std::errc() || end != length_text.data() + length_text.size() || length < 0 || length > 32)
        return std::nullopt;
    if ((*address & ~platform::PrefixMask(length)) != 0) return std::nullopt;
    return Network{*address, length};
}

}  // namespace

std::vector<Network> ParseNetworks(std::string_view text, std::size_t* bad_lines) {
    std::vector<Network> networks;
    std::size_t bad = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;
        if (const auto network = ParseNetwork(line)) {
            networks.push_back(*network);
        } else {
            ++bad;
        }
    }
    if (bad_lines) *bad_lines = bad;
    return networks;
}

AdministratorNetworks ReadAdministratorNetworks(const char* path) {
    AdministratorNetworks result;
    const std::string name = path;
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) result.note = name + " ignored: cannot be read: " + platform::ErrorNumberText(errno);
        return result;
    }
    struct stat st {};
    std::string why;
    if (fstat(fd, &st) != 0) why = "cannot be read";
    if (why.empty()) why = WhyFileUntrusted(fd, st);
    if (why.empty()) why = WhyFoldersUntrusted(name);
    if (why.empty() && st.st_size > static_cast<off_t>(kMaxFileBytes)) why = "larger than 64 KiB";
    std::string text;
    if (why.empty()) {
        std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t n = read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "cannot be read";
                break;
            }
            if (n == 0) break;
            text.append(buffer.data(), static_cast<std::size_t>(n));
            if (text.size() > kMaxFileBytes) {
                why = "larger than 64 KiB";
                break;
            }
        }
    }
    (void)close(fd);
    if (!why.empty()) {
        result.note = name + " ignored: " + why;
        return result;
    }
    std::size_t bad = 0;
    result.networks = ParseNetworks(text, &bad);
    if (bad != 0) result.note = name + ": " + std::to_string(bad) + " malformed line(s) ignored";
    return result;
}

}  // namespace nethelper
