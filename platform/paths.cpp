#include "platform/paths.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

fs::path ProgramPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

fs::path ProgramDir() { return ProgramPath().parent_path(); }

// The program never changes its environment, so reading it is safe from any
// thread.
static fs::path HomeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;  // NOLINT(concurrency-mt-unsafe): see above
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

static fs::path XdgDir(const char* var, const char* fallback) {
    const char* v = std::getenv(var);  // NOLINT(concurrency-mt-unsafe): see HomeDir
    fs::path base = (v && *v == '/') ? fs::path(v) : HomeDir() / fallback;
    return base / "rigset";
}

fs::path UserConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }
fs::path UserStateDir() { return XdgDir("XDG_STATE_HOME", ".local/state"); }

bool IsDirWritable(const fs::path& dir) { return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0; }

fs::path WritableFileBesideProgram(const fs::path& program_dir, const fs::path& fallback_dir, const std::string& name) {
    if (IsDirWritable(program_dir)) return program_dir / name;
    std::error_code ec;
    fs::create_directories(fallback_dir, ec);
    return fallback_dir / name;
}

}  // namespace platform
