#pragma once

// Where the program and its files are.

#include <filesystem>

namespace platform {

// Full path of the running executable (/proc/self/exe).
std::filesystem::path ProgramPath();
// The folder of the running executable.
std::filesystem::path ProgramDir();
// $XDG_CONFIG_HOME/rigset, else ~/.config/rigset (not created here).
std::filesystem::path UserConfigDir();
// $XDG_STATE_HOME/rigset, else ~/.local/state/rigset (not created here).
std::filesystem::path UserStateDir();
// Whether this process may create files in the folder (effective rights).
bool IsDirWritable(const std::filesystem::path& dir);

// The file `name` beside the program when that folder can be written, else in
// `fallback_dir` (created when missing).
std::filesystem::path WritableFileBesideProgram(const std::filesystem::path& program_dir,
                                                const std::filesystem::path& fallback_dir, const std::string& name);

}  // namespace platform
