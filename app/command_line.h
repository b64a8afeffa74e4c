#pragma once

// The program's command line, read before the application object exists, so
// that --help and --version answer without a display and load no plugin.

#include <optional>

class QString;

// Answers --help (on standard output), --version ("rigset <version>") and a
// command line in error (an unknown option, a missing value; on standard
// error): returns the exit status then, 0 for help and version, 1 for an
// error. Returns nothing when the program is to start: Qt's own options
// (-platform, -style, -display, ...) are known here and left in argv for the
// application object to take.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, const QString& version);
