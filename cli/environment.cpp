#include "cli/environment.h"

#include <unistd.h>

#include <cstdint>
#include <iostream>

#include "platform/paths.h"
#include "platform/dbus/firewalld_client.h"
#include "platform/socket_control.h"

namespace cli {

Environment ProcessEnvironment(platform::StopToken interrupt) {
    Environment env;
    env.out = &std::cout;
    env.err = &std::cerr;
    env.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
    env.in_is_terminal = ::isatty(STDIN_FILENO) == 1;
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
    env.arp_probe = hostnet::SystemArpProbe();
    env.neighbours = hostnet::SystemNeighbourReader();
    env.firewall = []() -> std::unique_ptr<platform::FirewallZones> {
        return platform::FirewalldClient::OnSystemBus();
    };
    env.state_dir = platform::UserStateDir();
    return env;
}

}  // namespace cli
