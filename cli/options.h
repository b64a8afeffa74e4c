#pragma once

// What the command line of rigset-cli says: the command, its options, its
// argument and its devices, as command_line.h reads them; and the device
// names it takes (an IPv4 address or a MAC).

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/device_table.h"
#include "platform/arp_packet.h"
#include "platform/language.h"
#include "platform/udp_socket.h"

namespace cli {

// The text of a refusal of the command line (bad input, exit status 2);
// nothing when all is well.
using Refusal = std::optional<std::string>;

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

// The most devices served at once (--jobs). A device's job mostly waits on
// the device (its answers, its reboot), so a thread each stays cheap up to a
// fleet of this many at once.
inline constexpr int kMaxJobs = 1024;

// A device as the command line names it: by IP address or by MAC.
struct DeviceId {
    std::string text;  // as given
    bool by_mac = false;
    platform::Ipv4 ip = 0;
    platform::MacAddress mac{};
    // A device given as a line of `find --json` with its type and firmware:
    // what a search would have found; it is reached without one. Held apart
    // (a slot is 2 KiB), so that a list of many plain addresses stays small
    // and copies cheaply.
    std::shared_ptr<const ssdp::DeviceSlot> known;
};

struct Options {
    Command command = Command::kFind;
    bool help = false;     // the command's help (or the global one) is printed, nothing else
    bool version = false;  // the program's name and version are printed, nothing else
    bool json = false;
    bool yes = false;
    bool all = false;
    bool save = false;
    int jobs = 4;
    std::string adapter;      // empty: the first adapter, as the main window chooses
    std::string type_prefix;  // with --all
    Language language = Language::English;
    std::chrono::milliseconds time_limit{120000};  // per device
    // The parameter commands: how long one Modbus request may take.
    std::chrono::milliseconds reply_timeout{500};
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
    // firmware upload: the device is rebooted after its upload (--reboot),
    // and with --expect-version asked for its version until it announces
    // this one; the first `first` devices are served before the rest, and
    // no device starts once `max_failed` have failed (0: no such rule).
    bool reboot = false;
    std::string expect_version;
    int first = 0;
    int max_failed = 0;

    // Whether each device is rebooted after its upload.
    bool Reboots() const { return reboot || !expect_version.empty(); }

    // Whether the command changes something on a device.
    bool Writes() const;
    // Whether the command talks to the device at its address (parameters,
    // firmware, reboot, factory reset), not by its MAC through discovery.
    bool ReachesByAddress() const;
};

// "aa:bb:cc:dd:ee:ff" or with '-' between the bytes.
std::optional<platform::MacAddress> ParseMacText(const std::string& text);
// A device's MAC as the device reports it, whatever its separator.
std::optional<platform::MacAddress> ParseReportedMac(const std::string& text);

}  // namespace cli
