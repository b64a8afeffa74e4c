// The device log fetched over TFTP ("sys.log") as the firmware page reads
// and shows it: the file's bytes to the lines of the log box.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device/tftp/device_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string shown = device::tftp::DeviceLogText(bytes);
    // One shown line per line of the file, the last one without its line
    // feed included; nothing is added but that line feed.
    std::size_t lines = 0;
    for (char c : bytes) lines += c == '\n' ? 1 : 0;
    if (!bytes.empty() && bytes.back() != '\n') ++lines;
    std::size_t shown_lines = 0;
    for (char c : shown) shown_lines += c == '\n' ? 1 : 0;
    if (shown_lines != lines) std::abort();
    if (shown.size() > size + 1) std::abort();
    if (!shown.empty() && shown.back() != '\n') std::abort();
    // Every byte of a line but its line end is kept, in order.
    std::size_t at = 0;
    for (char c : shown) {
        if (c == '\n') {
            if (at < size && bytes[at] == '\r') ++at;
            if (at < size && bytes[at] == '\n') ++at;
            continue;
        }
        if (at >= size || bytes[at] != c) std::abort();
        ++at;
    }
    if (at != size) std::abort();
    // The text the box takes.
    const QString text = QString::fromLocal8Bit(shown.data(), static_cast<qsizetype>(shown.size()));
    if (text.count(QLatin1Char('\n')) != static_cast<qsizetype>(lines)) std::abort();
    return 0;
}
