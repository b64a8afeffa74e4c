#include "cli/environment.h"

#include <unistd.h>

#include <cerrno>

#include <iostream>

#include "platform/paths.h"
#include "platform/dbus/firewalld_client.h"

namespace cli {

Environment ProcessEnvironment(const std::atomic<bool>* interrupted) {
    Environment env;
    env.out = &std::cout;
    env.err = &std::cerr;
    env.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
    env.in_is_terminal = ::isatty(STDIN_FILENO) == 1;
    env.read_input = [interrupted](std::size_t limit) -> std::optional<std::string> {
        // An interrupt ends the read (no SA_RESTART: the read returns EINTR).
        std::string text;
        char buffer[4096];
        while (text.size() <= limit) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got == 0) return text;
            if (got < 0 && errno == EINTR && !(interrupted != nullptr && interrupted->load())) continue;
            if (got < 0) return std::nullopt;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    };
    env.read_answer = []() -> std::optional<std::string> {
        std::string line;
        if (!std::getline(std::cin, line)) return std::nullopt;
        return line;
    };
    env.interrupted = interrupted;
    env.arp_probe = hostnet::SystemArpProbe();
    env.neighbours = hostnet::SystemNeighbourReader();
    env.firewall = []() -> std::unique_ptr<platform::FirewallZones> {
        return platform::FirewalldClient::OnSystemBus();
    };
    env.state_dir = platform::UserStateDir();
    return env;
}

}  // namespace cli
