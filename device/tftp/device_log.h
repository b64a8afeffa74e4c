#pragma once

// The device log "sys.log" as the firmware page shows it: every line of the
// file without its line end (a line feed and one carriage return before
// it), each followed by a line feed. A last line without a line feed counts
// as a line; an empty file shows nothing. The bytes are kept as they are;
// the page decodes them for its log box.

#include <string>
#include <string_view>

namespace device::tftp {

std::string DeviceLogText(std::string_view file_bytes);

}  // namespace device::tftp
