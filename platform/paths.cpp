#include "platform/paths.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

fs::path ProgramPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

fs::path ProgramDir() { return ProgramPath().parent_path(); }

static fs::path HomeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

static fs::path XdgDir(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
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
