#include "platform/host_firewalls.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace platform {

namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// ufw reads ENABLED=yes|no from its configuration, quotes allowed.
bool UfwEnabled(const std::filesystem::path& conf) {
    std::ifstream in(conf);
    std::string line;
    bool enabled = false;
    int lines = 0;
    while (lines++ < 1000 && std::getline(in, line)) {
        std::string text = Trimmed(line);
        if (text.rfind("ENABLED", 0) != 0) continue;
        text = Trimmed(std::string_view(text).substr(7));
        if (text.empty() || text.front() != '=') continue;
        text = Trimmed(std::string_view(text).substr(1));
        if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
            text = text.substr(1, text.size() - 2);
        }
        enabled = text == "yes";  // the last word counts, as in a shell
    }
    return enabled;
}

// A unit enabled at boot has its link in one of the targets' wants folders.
bool UnitEnabled(const std::filesystem::path& root, const std::string& unit) {
    std::error_code error;
    const std::filesystem::path folders[] = {root / "etc/systemd/system/sysinit.target.wants",
                                             root / "etc/systemd/system/multi-user.target.wants",
                                             root / "etc/systemd/system/network-pre.target.wants"};
    for (const auto& folder : folders) {
        if (std::filesystem::exists(folder / unit, error)) return true;
    }
    return false;
}

}  // namespace

FirewallFiles ReadFirewallFiles(const std::string& root) {
    const std::filesystem::path base(root.empty() ? std::string("/") : root);
    FirewallFiles files;
    files.ufw = UfwEnabled(base / "etc/ufw/ufw.conf");
    files.nftables = UnitEnabled(base, "nftables.service");
    return files;
}

}  // namespace platform
