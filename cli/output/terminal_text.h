#pragma once

// Text from outside the program (a device's answer, a file, a name the
// system reports) as it may reach a terminal: every control character is
// replaced by a visible escape, so that no escape sequence in a station name
// or a device type can retitle, clear or reprogram the user's terminal.
//
//   C0 controls but tab, and DEL   ->  \x1b, \x07, \x7f, ...
//   C1 controls (U+0080..U+009F)   ->  \u009b, ...
//   bytes that are not UTF-8       ->  \xff, \xc3, ...
//
// Everything else, tab and valid UTF-8 text included, stays as it is.

#include <string>
#include <string_view>

namespace cli {

std::string TerminalText(std::string_view text);

}  // namespace cli
