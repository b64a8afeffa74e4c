// A list of devices (rigset-cli --devices-from): addresses, MACs and lines
// of `find --json`, as a file or standard input hands them over; the
// refusal put through the terminal's escaping, as it is shown.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/output/terminal_text.h"
#include "cli/run/device_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cli::DeviceListResult list = cli::ParseDeviceList(text, "fuzz", Language::English);
    (void)cli::TerminalText(list.error);
    std::vector<std::string> notes;
    (void)cli::MergeDevices(list.devices, list.devices, notes, Language::English);
    return 0;
}
