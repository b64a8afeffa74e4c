#include "cli/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iostream>

#include "cli/output/terminal_text.h"
#include "platform/net_helper.h"
#include "platform/net_helper_access.h"
#include "platform/paths.h"
#include "platform/dbus/firewalld_client.h"
#include "platform/socket_control.h"

namespace cli {

void Say(const Environment& env, const std::string& text) { *env.err << "rigset-cli: " << TerminalText(text) << "\n"; }

Environment ProcessEnvironment(platform::StopToken interrupt) {
    Environment env;
    env.out = &std::cout;
    env.err = &std::cerr;
    env.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
    env.in_is_terminal = ::isatty(STDIN_FILENO) == 1;
    // Standard input whole (a list of devices), read together with the
    // interrupt: Ctrl+C ends it whichever thread the signal reached.
    env.read_input = [interrupt](std::size_t limit) -> std::optional<std::string> {
        platform::WakeEvent wake;
        platform::StopCallback on_interrupt(interrupt, [&wake] { wake.Signal(); });
        const int fds[2] = {STDIN_FILENO, wake.Fd()};
        std::string text;
        char buffer[4096];
        while (text.size() <= limit) {
            std::uint8_t ready[2] = {};
            if (interrupt.stop_requested()) return std::nullopt;
            if (platform::WaitReadable(fds, ready, -1) < 0 || ready[1] != 0) return std::nullopt;
            if (ready[0] == 0) continue;
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got == 0) return text;
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return std::nullopt;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    };
    // The answer is awaited together with the interrupt: Ctrl+C ends the
    // question whichever thread the signal reached.
    env.read_answer = [interrupt]() -> std::optional<std::string> {
        platform::WakeEvent wake;
        platform::StopCallback on_interrupt(interrupt, [&wake] { wake.Signal(); });
        const int fds[2] = {STDIN_FILENO, wake.Fd()};
        std::uint8_t ready[2] = {};
        for (;;) {
            if (interrupt.stop_requested()) return std::nullopt;
            const int rc = platform::WaitReadable(fds, ready, -1);
            if (rc < 0) return std::nullopt;
            if (ready[1] != 0) return std::nullopt;
            if (ready[0] != 0) break;
        }
        std::string line;
        if (!std::getline(std::cin, line)) return std::nullopt;
        return line;
    };
    env.interrupt = interrupt;
    // A user the helper refuses (neither root nor in the group of its file,
    // as the helper judges) gets its refusal without the helper started:
    // the ARP check before each device then takes no time of its own.
    env.arp_probe = [](const platform::ArpProbeRequest& request, platform::StopToken stop) {
        const std::filesystem::path helper = platform::NetHelperPath();
        struct stat st {};
        if (!helper.empty() && ::stat(helper.c_str(), &st) == 0 &&
            !platform::MayRunNetHelper(platform::CurrentNetHelperUser(), st.st_gid)) {
            platform::ArpProbeResult refused;
            refused.code = EPERM;
            return refused;
        }
        return platform::NetHelperArpProbe(request, std::move(stop));
    };
    env.neighbours = hostnet::SystemNeighbourReader();
    env.firewall = []() -> std::unique_ptr<platform::FirewallZones> {
        return platform::FirewalldClient::OnSystemBus();
    };
    env.state_dir = platform::UserStateDir();
    env.neighbour_limits = []() -> std::optional<NeighbourLimits> {
        auto read = [](const char* name) -> std::optional<int> {
            std::ifstream in(std::string("/proc/sys/net/ipv4/neigh/default/") + name);
            int value = 0;
            if (!(in >> value)) return std::nullopt;
            return value;
        };
        const auto kept = read("gc_thresh2");
        const auto at_most = read("gc_thresh3");
        if (!kept || !at_most) return std::nullopt;
        return NeighbourLimits{*kept, *at_most};
    };
    return env;
}

}  // namespace cli
