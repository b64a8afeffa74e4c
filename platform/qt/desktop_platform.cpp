#include "platform/qt/desktop_platform.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <cstdlib>

namespace platform {

namespace {

// What every platform plugin's interface name holds.
constexpr char kPlatformInterface[] = "QPlatformIntegrationFactoryInterface";

// The value after the last `option` (also written with two dashes), as Qt
// reads its own options: the word after the option, never "option=value".
std::optional<QString> OptionValue(const QStringList& arguments, const QString& option) {
    std::optional<QString> value;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        QString word = arguments[i];
        if (word.startsWith(QLatin1String("--"))) word.remove(0, 1);
        if (word == option) value = arguments[++i];
    }
    return value;
}

std::optional<QString> NonEmpty(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? value : std::nullopt;
}

// The names of a platform list ("wayland;xcb:option=1"), without their options.
QStringList PlatformNames(const QString& list) {
    QStringList names;
    for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        if (!name.isEmpty()) names << name;
    }
    return names;
}

// `text` with every control character shown as "?": it comes from the
// environment and goes to a terminal.
QString Printable(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = QLatin1Char('?');
    }
    return text;
}

}  // namespace

QStringList PlatformPluginFolders(const QStringList& arguments, const EnvironmentLookup& environment) {
    QStringList folders;
    if (const auto path = NonEmpty(OptionValue(arguments, QStringLiteral("-platformpluginpath")))) folders << *path;
    if (const auto path = NonEmpty(environment("QT_QPA_PLATFORM_PLUGIN_PATH"))) folders << *path;
    QStringList plugin_folders;
    if (const auto list = environment("QT_PLUGIN_PATH")) {
        plugin_folders << list->split(QDir::listSeparator(), Qt::SkipEmptyParts);
    }
    plugin_folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    if (const QString own = program.canonicalPath(); !own.isEmpty()) plugin_folders << own;
    for (const QString& folder : plugin_folders) folders << folder + QStringLiteral("/platforms");
    return folders;
}

QStringList InstalledPlatforms(const QStringList& folders) {
    QStringList keys;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable)) {
            if (!QLibrary::isLibrary(file.fileName())) continue;
            // The description only: Qt reads it from the file without loading it.
            const QJsonObject description = QPluginLoader(file.absoluteFilePath()).metaData();
            if (!description.value(QStringLiteral("IID")).toString().contains(QLatin1String(kPlatformInterface)))
                continue;
            const QJsonArray names =
                description.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
            for (const auto& name : names) {
                const QString key = name.toString().toLower();
                if (!key.isEmpty() && !keys.contains(key)) keys << key;
            }
        }
    }
    return keys;
}

PlatformChoice ChoosePlatform(const QStringList& arguments, const EnvironmentLookup& environment,
                              const QStringList& installed) {
    const auto has = [&](const QString& name) { return installed.contains(name); };
    const auto named_by_option = NonEmpty(OptionValue(arguments, QStringLiteral("-platform")));
    const auto named_by_environment = NonEmpty(environment("QT_QPA_PLATFORM"));
    if (named_by_option || named_by_environment) {
        // The user's choice, as Qt takes it: the option before the variable,
        // the first name of the list that has a plugin.
        const QString list = named_by_option ? *named_by_option : *named_by_environment;
        const QStringList names = PlatformNames(list);
        for (const QString& name : names) {
            if (has(name)) return {};
        }
        QString error = QStringLiteral("rigset: no Qt platform plugin is installed for \"%1\" (named by %2)")
                            .arg(Printable(list),
                                 named_by_option ? QStringLiteral("-platform") : QStringLiteral("QT_QPA_PLATFORM"));
        for (const QString& name : names) {
            if (name.startsWith(QLatin1String("wayland"))) {
                error += QStringLiteral("; Qt's Wayland platform comes with the package qt6-wayland");
                break;
            }
        }
        error += QStringLiteral(".\nInstalled platforms: %1\n")
                     .arg(installed.isEmpty() ? QStringLiteral("none") : installed.join(QStringLiteral(", ")));
        return {QString(), error};
    }

    const bool wayland_session = NonEmpty(environment("WAYLAND_DISPLAY")).has_value() ||
                                 environment("XDG_SESSION_TYPE").value_or(QString()) == QLatin1String("wayland");
    if (!wayland_session) return {};
    // The session's X server (XWayland), where the desktop offers one: in
    // its place, or after Wayland for a session whose compositor cannot be
    // reached.
    const bool x_server = NonEmpty(environment("DISPLAY")).has_value() && has(QStringLiteral("xcb"));
    if (has(QStringLiteral("wayland")))
        return {x_server ? QStringLiteral("wayland;xcb") : QStringLiteral("wayland"), QString()};
    if (x_server) return {QStringLiteral("xcb"), QString()};
    return {QString(),
            QStringLiteral("rigset: this Wayland session offers no X display, and Qt's Wayland platform is not "
                           "installed: install the package qt6-wayland.\n")};
}

std::optional<QString> ProcessEnvironment(const char* name) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read before the program starts a thread
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return QString::fromLocal8Bit(value);
}

}  // namespace platform
