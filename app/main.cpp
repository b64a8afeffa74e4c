#include "app/command_line.h"
#include "app/varnel_app.h"
#include "platform/capabilities.h"
#include "platform/qt/desktop_platform.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <linux/capability.h>
#include <optional>
#include <vector>

int main(int argc, char** argv) {
    // Started with capabilities (file capabilities, or ambient ones from the
    // parent) by a user other than root, the program gives them all up
    // before Qt loads anything: Qt loads plugins that the environment and the
    // command line name. The network helper alone holds the network rights,
    // so the bounding set keeps those two for it.
    const platform::CapabilityDrop drop =
        platform::DropCapabilitiesOfUser(std::uint64_t{1} << CAP_NET_ADMIN | std::uint64_t{1} << CAP_NET_RAW);
    if (!drop.dropped) {
        (void)std::fputs("rigset: cannot give up the capabilities it was started with\n", stderr);
        return 1;
    }
    if (drop.held) (void)std::fputs("rigset: gave up the capabilities it was started with\n", stderr);

    if (const std::optional<int> answered = AnswerCommandLine(argc, argv, QStringLiteral(RIGSET_VERSION)))
        return *answered;

    // The platform, before Qt picks one: the one the user names, Wayland or
    // the session's X server in a Wayland session. Only the plugins'
    // descriptions are read here; Qt loads the one chosen.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const platform::EnvironmentLookup environment = platform::ProcessEnvironment;
    const platform::PlatformChoice choice = platform::ChoosePlatform(
        arguments, environment, platform::InstalledPlatforms(platform::PlatformPluginFolders(arguments, environment)));
    if (!choice.error.isEmpty()) {
        (void)std::fputs(choice.error.toLocal8Bit().constData(), stderr);
        return 1;
    }
    if (choice.platform.isEmpty()) return CVarnelApp::Run(argc, argv);
    // Given as Qt's own option, so that the programs this one starts do not
    // inherit the choice.
    QByteArray option("-platform");
    QByteArray name = choice.platform.toLocal8Bit();
    std::vector<char*> words(argv, argv + argc);
    words.push_back(option.data());
    words.push_back(name.data());
    const int count = static_cast<int>(words.size());
    words.push_back(nullptr);
    return CVarnelApp::Run(count, words.data());
}
