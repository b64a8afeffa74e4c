#pragma once

// What the command-line program takes from its surroundings: its streams,
// whether they are terminals, the interrupt that SIGINT and SIGTERM
// request, and the services and time limits of the device exchanges. The
// program fills it from the process; tests fill it with their own.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "device/tftp/tftp_client.h"
#include "discovery/arp_check.h"
#include "discovery/ssdp_constants.h"
#include "platform/firewall_zones.h"
#include "platform/host_firewalls.h"
#include "platform/stop.h"

namespace cli {

struct NeighbourLimits {
    int kept = 0;     // entries kept without pressure (net.ipv4.neigh.default.gc_thresh2)
    int at_most = 0;  // the hard limit (gc_thresh3)
};

struct Environment {
    std::ostream* out = nullptr;  // results
    std::ostream* err = nullptr;  // messages, questions, progress
    bool err_is_terminal = false;
    bool in_is_terminal = false;
    // Standard input whole, for a list of devices read with
    // "--devices-from -": at most limit + 1 bytes (more than `limit` is
    // too long); nothing when it cannot be read or the run was interrupted.
    std::function<std::optional<std::string>(std::size_t limit)> read_input;
    // One line typed on the terminal; nothing at its end.
    std::function<std::optional<std::string>()> read_answer;
    // Requested by SIGINT and SIGTERM: ends the search, every device's waits
    // and the question on the terminal at once.
    platform::StopToken interrupt;

    hostnet::ArpProbe arp_probe;
    hostnet::NeighbourReader neighbours;
    // The probes for a free address (a secondary address, set-address).
    std::chrono::milliseconds arp_timeout{1000};
    // The ARP conflict check's wait for the answers to its one request.
    std::chrono::milliseconds arp_check_wait{100};
    // The pause after a secondary address was added, before the device is
    // talked to.
    std::chrono::milliseconds secondary_settle{2800};
    int search_ms = ssdp::kSearchDurationMs;
    // Bytes asked for the search listener's receive buffer; 0: enough for a
    // burst of answers.
    int search_receive_buffer = 0;
    int setting_ms = ssdp::kSettingDurationMs;
    int blink_ms = ssdp::kBlinkDurationMs;
    // The longest wait for the answer at a listed device's address.
    int confirm_ms = 1000;
    // After a reboot: the pause between two searches that ask a device for
    // the version it announces.
    std::chrono::milliseconds version_pause{1000};
    // The host firewall; none when empty.
    std::function<std::unique_ptr<platform::FirewallZones>()> firewall;
    // The firewalls that can be seen without rights (ufw, nftables).
    std::function<platform::FirewallFiles()> firewall_files = [] { return platform::ReadFirewallFiles(); };
    // Where the transfer log (tp.log) goes.
    std::filesystem::path state_dir;
    device::tftp::Timings tftp_timings;
    std::uint16_t tftp_port = device::tftp::kServerPort;
    // The pauses of the parameter commands; none: the real ones.
    std::function<bool(platform::StopToken, std::chrono::milliseconds)> param_sleeper;
    // The error number of the first failed write of standard output (0:
    // none); none: `out` itself tells.
    std::function<int()> out_error;
    // The kernel's neighbour table: how many entries it keeps at ease and at
    // most (gc_thresh2, gc_thresh3); none when they cannot be read.
    std::function<std::optional<NeighbourLimits>()> neighbour_limits;
};

// A message on standard error: "rigset-cli: " and the text, whose control
// characters are escaped (it may carry a device's or a file's text).
void Say(const Environment& env, const std::string& text);

// The process's own: standard streams, the system's ARP probe and firewall,
// the per-user state folder.
Environment ProcessEnvironment(platform::StopToken interrupt);

}  // namespace cli
