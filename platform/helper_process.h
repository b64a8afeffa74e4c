#pragma once

// The set-up of a small program that runs with rights its caller does not
// have (the network helper): nothing the caller hands over in the process
// is used, and what it did is logged. Its rights themselves are in
// capabilities.h.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Empties the environment, sets every signal's disposition to its default
// and unblocks them all, opens /dev/null on any of the standard streams that
// is closed, closes every other inherited descriptor, sets the file mode mask
// to 077 and forbids gaining rights through exec. Call first in main, before
// anything else is read. False when one of these steps fails (the program
// must then end).
bool PrepareHelperProcess();

// The line of one call of the helper: the calling user, the command, the
// adapter and the address as asked for, and the outcome. Texts are cut and
// their control characters shown as '?'.
std::string HelperCallLine(std::uint32_t uid, std::string_view command, std::string_view adapter,
                           std::string_view address, std::string_view outcome);
// Writes it to the system log (authpriv, notice).
void LogHelperCall(const std::string& line);

}  // namespace platform
