#pragma once

// The command line of rigset-cli:
//
//   rigset-cli COMMAND [SUBCOMMAND] [OPTIONS] [ARGUMENT] DEVICE...
//
// Everything is checked here, before anything goes to a device: an unknown
// command or option, an option the command does not take, a malformed
// address or MAC, a missing or surplus argument, and the files the command
// reads or writes (a FILE must be a regular file, opened without waiting, so
// a named pipe or a folder is refused at once).

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "discovery/device_table.h"
#include "platform/arp_packet.h"
#include "platform/language.h"
#include "platform/udp_socket.h"

namespace cli {

enum class Command {
    kFind,
    kSetAddress,
    kResetNetwork,
    kBlink,
    kParamsShow,
    kParamsExport,
    kParamsImport,
    kParamsDiff,
    kReboot,
    kFactoryReset,
    kFirmwareUpload,
    kFirmwareLog,
};

// A device as the command line names it: by IP address or by MAC.
struct DeviceId {
    std::string text;  // as given
    bool by_mac = false;
    platform::Ipv4 ip = 0;
    platform::MacAddress mac{};
    // A device given as a line of `find --json` with its type and firmware:
    // what a search would have found; it is reached without one.
    std::optional<ssdp::DeviceSlot> known;
};

struct Options {
    Command command = Command::kFind;
    bool help = false;  // the command's help (or the global one) is printed, nothing else
    bool json = false;
    bool yes = false;
    bool all = false;
    bool save = false;
    int jobs = 4;
    std::string adapter;      // empty: the first adapter, as the main window chooses
    std::string type_prefix;  // with --all
    Language language = Language::English;
    std::chrono::milliseconds time_limit{120000};  // per device
    std::vector<DeviceId> devices;
    // --devices-from: a list of devices ("-": standard input), read before
    // anything is sent and added to `devices`.
    std::string devices_from;

    // blink
    bool blink_on = true;
    // set-address: the new address; gateway and mask default to the device's.
    std::string new_ip;
    std::string new_gateway;
    std::string new_mask;
    // params export: the folder; params import and diff, firmware upload:
    // the file;
    // firmware log: the file (empty: standard output).
    std::string out_dir;
    std::string file;

    // Whether the command changes something on a device.
    bool Writes() const;
    // Whether the command needs the devices found by a search (a MAC, --all,
    // the device type for the parameter table, or the MAC for a discovery
    // request).
    bool NeedsSearch() const;
};

struct ParseResult {
    std::optional<Options> options;         // nothing: bad input (exit status 2)
    std::string error;                      // the message for a refusal
    bool global_help = false;               // "rigset-cli --help" or no command at all
    Language language = Language::English;  // of the messages, also for a refusal
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

// "aa:bb:cc:dd:ee:ff" or with '-' between the bytes.
std::optional<platform::MacAddress> ParseMacText(const std::string& text);
// A device's MAC as the device reports it, whatever its separator.
std::optional<platform::MacAddress> ParseReportedMac(const std::string& text);

// The help texts.
std::string GlobalHelp(Language language);
std::string CommandHelp(Command command, Language language);

}  // namespace cli
