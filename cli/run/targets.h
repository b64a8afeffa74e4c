#pragma once

// The adapter a command works on and the devices it serves: the adapter
// chosen as the main window chooses it (the first one) or by name, one
// search on it when the command needs one, and each named device matched to
// what answered. A device that no answer matches fails alone; nothing is
// sent to it.

#include <optional>
#include <string>
#include <vector>

#include "cli/environment.h"
#include "cli/options.h"
#include "cli/run/run_tables.h"
#include "discovery/adapter_table.h"
#include "discovery/device_table.h"
#include "discovery/discovery_exchange.h"
#include "discovery/firewall_rule.h"
#include "platform/stop.h"

namespace cli {

struct Adapter {
    int index = 0;  // in the run's adapter table
    hostnet::AdapterRecord record;
    platform::Ipv4 local = 0;  // its last listed address
    RunTables* run = nullptr;  // the run's tables: its adapters, who answered where
};

// The adapter, filled into the run's adapter table; nothing with a message
// (`bad_input` for an unknown name).
std::optional<Adapter> ChooseAdapter(const std::string& name, RunTables& run, Language language, std::string& error,
                                     bool& bad_input);

// The firewall rule that lets the discovery answers in on the adapter, made
// sure of (a search does it first; a run without one before it asks).
hostnet::FirewallRuleOutcome OpenDiscoveryPort(const Adapter& adapter, const Environment& env,
                                               platform::StopToken stop);

// The rounds of a search whose answers were dropped (ssdp::ExchangeSettings).
inline constexpr int kSearchRounds = 4;

// One search on the adapter (with the firewall rule made sure of first),
// sent again while answers are lost (kSearchRounds), into the run's table
// of who answered where; the found slots in table order. False with the
// windows' text when the search failed (a send the system refused named by
// its cause). `outcome`, when given, takes the exchange's result (what was
// lost); `firewall`, what came of the firewall rule.
bool SearchDevices(const Adapter& adapter, const Environment& env, platform::StopToken stop,
                   std::vector<ssdp::DeviceSlot>& found, Language language, std::string& error,
                   ssdp::ExchangeResult* outcome = nullptr, hostnet::FirewallRuleOutcome* firewall = nullptr);

// One device of the run.
struct Target {
    std::string label;  // as named, or the MAC of a device selected by --all
    DeviceId named;     // the name given for a device that no search answer matched
    platform::Ipv4 ip = 0;
    std::optional<ssdp::DeviceSlot> slot;  // what the device answered to this run's search
    // Named by its IP address (on the command line or a list's line): a
    // write goes to it only when it is the only device answering there.
    bool named_by_ip = false;
    // A list's line that no search looked up: `slot` is the line's, and the
    // device is learned at the line's address when it is served.
    bool ask_at_address = false;
    std::string failure;  // not empty: the device is not served
    // The other names given for the same device (by IP, by MAC, again):
    // it is served once, under `label`.
    std::vector<std::string> also_named;
};

// The devices named, then those that --all --type selects, each looked up in
// what answered the run's search: each device once, however often and
// however it was named (device_identity.h). An address names each device
// that answered there; a MAC the device that answered with it; a list's line
// the device of its MAC, when that device answered at the line's address
// with the line's type (a line of what is no longer there fails, nothing is
// sent for it). A command that talks to the device at its address refuses
// each device whose address another shares, and a write refuses each such
// device named by that address; `notes` takes, for each such address, the
// devices there that the run does not name (each MAC is said once).
std::vector<Target> ResolveTargets(const Options& options, const std::vector<ssdp::DeviceSlot>& found,
                                   std::vector<std::string>* notes = nullptr);

// Whether the run learns its devices at their addresses rather than from a
// search of the group: a command that only reads at the devices' addresses
// (parameters shown, exported or compared, a device log), every device given
// as a list's line. The device a line names is then the one that answers
// at the line's address, where the command itself will talk to it, and the
// devices there are counted by ARP, which every station at the address
// answers; a search would cost the run its whole listening time.
bool LearnsAtAddresses(const Options& options);

// The devices of such a run, one for each line, to be asked at their
// addresses when served (confirm.h).
std::vector<Target> ListedTargets(const Options& options);

// The label of a found device: its MAC as reported.
std::string SlotLabel(const ssdp::DeviceSlot& slot);

}  // namespace cli
