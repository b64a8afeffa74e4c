#pragma once

// Text from a device or a file as it may be shown on a terminal: every
// control character (C0 but tab, DEL, and the C1 range, and so every escape
// sequence) becomes a visible escape such as "\x1b"; a byte that begins no
// valid UTF-8 sequence becomes "\xNN" too.

#include <string>
#include <string_view>

namespace cli {

std::string TerminalText(std::string_view text);

}  // namespace cli
