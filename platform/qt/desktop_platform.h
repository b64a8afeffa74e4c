#pragma once

// Which Qt platform the window program runs on, decided before the
// application object is made.
//
// A platform the user names (-platform, QT_QPA_PLATFORM) is used as named;
// when none of the names has an installed plugin the program says so and
// ends, instead of Qt's abort. In a Wayland session the program runs on
// Wayland where Qt's Wayland plugin is installed (the package qt6-wayland),
// and otherwise through the session's X server (XWayland) without Qt's
// warning about the missing plugin. Elsewhere Qt chooses as it always does.
//
// The plugins are looked for where Qt looks for them, and only their
// descriptions are read: no plugin is loaded here.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

// An environment variable's value; none when it is not set.
using EnvironmentLookup = std::function<std::optional<QString>(const char* name)>;

struct PlatformChoice {
    // The platform to give Qt (as -platform); empty: Qt's own choice stands.
    QString platform;
    // A message for the user when the program cannot run; empty otherwise.
    QString error;
};

// The folders Qt reads platform plugins from, for this command line
// (`arguments` without the program's name) and environment: those that
// -platformpluginpath and QT_QPA_PLATFORM_PLUGIN_PATH name, and the
// "platforms" folder of each plugin folder (QT_PLUGIN_PATH, Qt's own, the
// program's folder).
QStringList PlatformPluginFolders(const QStringList& arguments, const EnvironmentLookup& environment);

// The keys ("xcb", "wayland", ...) of the platform plugins in `folders`, in
// lower case, read from the plugins' descriptions.
QStringList InstalledPlatforms(const QStringList& folders);

PlatformChoice ChoosePlatform(const QStringList& arguments, const EnvironmentLookup& environment,
                              const QStringList& installed);

// The process's own environment.
std::optional<QString> ProcessEnvironment(const char* name);

}  // namespace platform
