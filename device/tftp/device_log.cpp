#include "device/tftp/device_log.h"

namespace device::tftp {

std::string DeviceLogText(std::string_view file_bytes) {
    std::string out;
    out.reserve(file_bytes.size() + 1);
    while (!file_bytes.empty()) {
        const auto nl = file_bytes.find('\n');
        std::string_view line = file_bytes.substr(0, nl);
        file_bytes.remove_prefix(nl == std::string_view::npos ? file_bytes.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace device::tftp
