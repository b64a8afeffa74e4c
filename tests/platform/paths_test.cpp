#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(Paths, ProgramDirHoldsTheRunningProgram) {
    EXPECT_TRUE(fs::exists(platform::ProgramPath()));
    EXPECT_EQ(platform::ProgramPath().parent_path(), platform::ProgramDir());
}

TEST(Paths, UserFoldersFollowXdgVariables) {
    setenv("XDG_CONFIG_HOME", "/tmp/cfg-home", 1);
    setenv("XDG_STATE_HOME", "/tmp/state-home", 1);
    EXPECT_EQ(platform::UserConfigDir(), fs::path("/tmp/cfg-home/rigset"));
    EXPECT_EQ(platform::UserStateDir(), fs::path("/tmp/state-home/rigset"));
    // A relative value is not a valid XDG folder: the home folder is used.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/tmp/some-home", 1);
    EXPECT_EQ(platform::UserConfigDir(), fs::path("/tmp/some-home/.config/rigset"));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
}

TEST(Paths, WritableProgramFolderIsUsedElseTheFallback) {
    fs::path dir = fs::temp_directory_path() / "rigset-paths-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_EQ(platform::WritableFileBesideProgram(dir, dir / "fb", "x.cfg"), dir / "x.cfg");
    EXPECT_EQ(platform::WritableFileBesideProgram(dir / "missing", dir / "fb", "x.cfg"), dir / "fb" / "x.cfg");
    EXPECT_TRUE(fs::is_directory(dir / "fb"));
    fs::remove_all(dir);
}
