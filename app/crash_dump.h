#pragma once

// The crash dump: when any thread of the program dies of a fatal signal or an
// exception that nothing handles, a text report "crash.dmp" is written beside
// the program (or, when it cannot be written there, into the per-user state
// folder) and the process ends.

#include <filesystem>

namespace platform {
struct CrashEvent;
}

// The report file, chosen at start-up: "crash.dmp" in `program_dir` when that
// folder can be written and nothing but an older report or a link stands in
// the report's place there; else in `fallback_dir` (created when missing).
// A named pipe, a device or a folder in that place is left as it is.
std::filesystem::path CrashDumpPath(const std::filesystem::path& program_dir,
                                    const std::filesystem::path& fallback_dir);

// Runs on the crashing thread: writes the report, replacing an older one.
// Async-signal-safe; the process ends when it returns.
void CrashDumpFilter(const platform::CrashEvent& event);

// Installs CrashDumpFilter for the fatal signals and std::terminate, with the
// report path fixed now and the per-user state folder as the place for a
// report that cannot be written there at the time of the crash. The very
// first step of start-up, before any thread starts. Returns false when the
// handler could not be installed.
bool InstallCrashDumpFilter();
