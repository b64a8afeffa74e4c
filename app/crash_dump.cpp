#include "app/crash_dump.h"

#include "platform/crash_report.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

fs::path CrashDumpPath(const fs::path& program_dir, const fs::path& fallback_dir) {
    return platform::WritableFileBesideProgram(program_dir, fallback_dir, "crash.dmp");
}

void CrashDumpFilter(const platform::CrashEvent& event) { platform::WriteCrashReport(event); }

bool InstallCrashDumpFilter() {
    return platform::InstallCrashHandler(CrashDumpPath(platform::ProgramDir(), platform::UserStateDir()),
                                         &CrashDumpFilter);
}
