#include "app/crash_dump.h"

#include "platform/crash_report.h"
#include "platform/paths.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDumpFileName = "crash.dmp";

// Whether the report may take `place`: nothing stands there, or an older
// report or a link, which the report replaces. Looked at without opening it.
bool ReportMayTake(const fs::path& place) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(place, ec);
    return status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular ||
           status.type() == fs::file_type::symlink;
}

}  // namespace

fs::path CrashDumpPath(const fs::path& program_dir, const fs::path& fallback_dir) {
    if (platform::IsDirWritable(program_dir) && ReportMayTake(program_dir / kDumpFileName))
        return program_dir / kDumpFileName;
    std::error_code ec;
    fs::create_directories(fallback_dir, ec);
    return fallback_dir / kDumpFileName;
}

void CrashDumpFilter(const platform::CrashEvent& event) { platform::WriteCrashReport(event); }

bool InstallCrashDumpFilter() {
    const fs::path state_dir = platform::UserStateDir();
    return platform::InstallCrashHandler(CrashDumpPath(platform::ProgramDir(), state_dir), state_dir / kDumpFileName,
                                         &CrashDumpFilter);
}
