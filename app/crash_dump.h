#pragma once

// The crash dump: when any thread of the program dies of a fatal signal or an
// exception that nothing handles, a text report "crash.dmp" is written beside
// the program (or, when that folder cannot be written, into the per-user
// state folder) and the process ends.

#include <filesystem>

namespace platform {
struct CrashEvent;
}

// The report file: "crash.dmp" in `program_dir` when that folder can be
// written, else in `fallback_dir` (created when missing).
std::filesystem::path CrashDumpPath(const std::filesystem::path& program_dir,
                                    const std::filesystem::path& fallback_dir);

// Runs on the crashing thread: writes the report, replacing an older one.
// Async-signal-safe; the process ends when it returns.
void CrashDumpFilter(const platform::CrashEvent& event);

// Installs CrashDumpFilter for the fatal signals and std::terminate, with the
// report path fixed now. The very first step of start-up, before any thread
// starts. Returns false when the handler could not be installed.
bool InstallCrashDumpFilter();
