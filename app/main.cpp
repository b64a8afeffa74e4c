#include "app/command_line.h"
#include "app/varnel_app.h"
#include "platform/capabilities.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <linux/capability.h>
#include <optional>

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
    return CVarnelApp::Run(argc, argv);
}
