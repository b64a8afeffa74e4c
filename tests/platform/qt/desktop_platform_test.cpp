// The platform the window program asks Qt for, decided from its command line,
// its environment and the platform plugins installed: a named platform
// stands or is a clear message, a Wayland session runs on Wayland where Qt's
// plugin is there and through the session's X server where it is not.

#include <QLibraryInfo>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "platform/qt/desktop_platform.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

platform::EnvironmentLookup Lookup(const std::map<std::string, std::string>& vars) {
    return [vars](const char* name) -> std::optional<QString> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return QString::fromStdString(it->second);
    };
}

QStringList Words(std::initializer_list<const char*> words) {
    QStringList list;
    for (const char* w : words) list << QString::fromUtf8(w);
    return list;
}

TEST(DesktopPlatform, TheChoiceFollowsTheSessionTheUserAndThePlugins) {
    const QStringList with_wayland = Words({"xcb", "offscreen", "wayland", "wayland-egl"});
    const QStringList without_wayland = Words({"xcb", "offscreen"});
    struct Case {
        const char* name;
        QStringList arguments;
        std::map<std::string, std::string> env;
        QStringList installed;
        const char* platform;  // what the program gives Qt; "" leaves Qt's choice
        const char* error;     // a part of the message; "" none
    };
    const Case cases[] = {
        {"an X session", {}, {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, with_wayland, "", ""},
        {"no session", {}, {}, without_wayland, "", ""},
        {"Wayland", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, with_wayland, "wayland", ""},
        {"Wayland with an X server",
         {},
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         with_wayland,
         "wayland;xcb",
         ""},
        {"Wayland by session type", {}, {{"XDG_SESSION_TYPE", "wayland"}}, with_wayland, "wayland", ""},
        {"Wayland without its plugin",
         {},
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}},
         without_wayland,
         "xcb",
         ""},
        {"Wayland without its plugin or an X server",
         {},
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         without_wayland,
         "",
         "install the package qt6-wayland"},
        {"a platform the user names",
         {},
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "offscreen"}},
         with_wayland,
         "",
         ""},
        {"a named platform that is missing",
         {},
         {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         without_wayland,
         "",
         "no Qt platform plugin is installed for \"wayland\" (named by QT_QPA_PLATFORM); Qt's Wayland platform "
         "comes with the package qt6-wayland"},
        {"the option before the variable",
         Words({"-platform", "xcb"}),
         {{"QT_QPA_PLATFORM", "wayland"}},
         without_wayland,
         "",
         ""},
        {"a missing platform by option",
         Words({"--platform", "nosuch"}),
         {{"QT_QPA_PLATFORM", "xcb"}},
         with_wayland,
         "",
         "\"nosuch\" (named by -platform)"},
        {"a list with one installed", {}, {{"QT_QPA_PLATFORM", "wayland;xcb:nograb"}}, without_wayland, "", ""},
        {"a name of other case", {}, {{"QT_QPA_PLATFORM", "XCB"}}, without_wayland, "", ""},
        {"an empty variable", {}, {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":0"}}, without_wayland, "", ""},
        {"control characters", {}, {{"QT_QPA_PLATFORM", "a\x1b[2Jb"}}, with_wayland, "", "\"a?[2Jb\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::PlatformChoice choice = platform::ChoosePlatform(c.arguments, Lookup(c.env), c.installed);
        EXPECT_EQ(choice.platform.toStdString(), c.platform);
        if (*c.error == '\0') {
            EXPECT_TRUE(choice.error.isEmpty()) << choice.error.toStdString();
        } else {
            EXPECT_TRUE(choice.error.contains(QString::fromUtf8(c.error))) << choice.error.toStdString();
            EXPECT_TRUE(choice.error.endsWith(QLatin1Char('\n')));
        }
    }
}

TEST(DesktopPlatform, PluginsAreFoundWhereQtLooksAndKnownByTheirDescriptions) {
    const fs::path qt_platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms";
    test_support::TempDir dir;
    const fs::path named = dir.path() / "named";
    const fs::path listed = dir.path() / "listed" / "platforms";
    fs::create_directories(named);
    fs::create_directories(listed);
    // Plugins under other file names than Qt's own, and a file that is no plugin.
    fs::create_symlink(qt_platforms / "libqoffscreen.so", named / "libfirst.so");
    fs::copy_file(qt_platforms / "libqminimal.so", listed / "libsecond.so");
    test_support::WriteFile(listed / "libqnothing.so", "not a plugin");
    test_support::WriteFile(named / "readme.txt", "");

    const QStringList folders =
        platform::PlatformPluginFolders(Words({"-style", "Fusion", "-platformpluginpath", named.c_str()}),
                                        Lookup({{"QT_PLUGIN_PATH", "/nowhere:" + (dir.path() / "listed").string()}}));
    EXPECT_TRUE(folders.contains(QString::fromStdString(named.string())));
    EXPECT_TRUE(folders.contains(QString::fromStdString(listed.string())));
    EXPECT_TRUE(folders.contains(QStringLiteral("/nowhere/platforms")));
    EXPECT_TRUE(folders.contains(QString::fromStdString(qt_platforms.string())));

    EXPECT_EQ(platform::InstalledPlatforms({QString::fromStdString(named.string()),
                                            QString::fromStdString(listed.string()), QStringLiteral("/nowhere")}),
              Words({"offscreen", "minimal"}));
    // Qt's own folder holds the X11 platform.
    EXPECT_TRUE(platform::InstalledPlatforms(folders).contains(QStringLiteral("xcb")));
}

}  // namespace
