#pragma once

// The devices of `--devices-from FILE`: one device a line, given as
//   192.0.2.10                       an IPv4 address
//   02:00:00:00:00:0a                a MAC (':' or '-' between the bytes)
//   {"mac":"…","ip":"…",…}           an object as `find --json` prints it
// Blank lines and lines whose first character other than a blank is '#' are
// skipped. An object with the type and firmware (and so a whole line of
// `find --json`: mac, ip, gateway, mask, type, firmware, name) is a known
// device, reached without a search; one with only "ip" or "mac" (and
// "name") is searched for as an address given on the command line would
// be. Any other line is malformed: the list is refused, naming the line.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "platform/language.h"

namespace cli {

// The longest list read; a longer one is refused.
inline constexpr std::size_t kMaxDeviceListBytes = std::size_t{4} * 1024 * 1024;

struct DeviceListResult {
    std::vector<DeviceId> devices;  // in list order, each line's device
    std::string error;              // not empty: the list is refused
    bool Ok() const { return error.empty(); }
};

// The devices of a list's text; `source` names the list in a refusal.
DeviceListResult ParseDeviceList(std::string_view text, const std::string& source, Language language);

// Standard input whole, at most limit + 1 bytes; nothing when it cannot be
// read (or the run was interrupted).
using InputReader = std::function<std::optional<std::string>(std::size_t limit)>;

// Reads the list from `path` (a regular file, opened without waiting) or,
// for "-", from standard input; then parses it.
DeviceListResult ReadDeviceList(const std::string& path, const InputReader& read_input, Language language);

// The devices of the command line followed by those of the list, each
// device once: an entry that names the same IP address or MAC as one
// before it is dropped, a known device taking the place of an entry that
// only names its address. `notes` gets one line per dropped entry (the
// names, the one served first).
std::vector<DeviceId> MergeDevices(const std::vector<DeviceId>& named, const std::vector<DeviceId>& listed,
                                   std::vector<std::string>& notes, Language language);

}  // namespace cli
