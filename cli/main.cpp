// rigset-cli: the program's device commands from a shell. No window system
// is started; SIGINT and SIGTERM stop the run cleanly.

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/output/descriptor_buffer.h"
#include "platform/capabilities.h"
#include "platform/stop_signals.h"

namespace {

// Takes what it is given and keeps nothing.
class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*s*/, std::streamsize n) override { return n; }
};

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output stays closed for the results (their first
    // write fails with EBADF); no file the run opens may take its number.
    int results_fd = STDOUT_FILENO;
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) {
        results_fd = -1;
        const int placeholder = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (placeholder >= 0 && placeholder != STDOUT_FILENO) ::close(placeholder);
    }
    // Started with capabilities (file capabilities, or ambient ones from the
    // parent) by a user other than root, the program gives them all up first,
    // as the window program does, before any thread starts and before Qt
    // loads anything. The network helper alone holds the network rights, so
    // the bounding set keeps those two for it.
    const platform::CapabilityDrop drop =
        platform::DropCapabilitiesOfUser(std::uint64_t{1} << CAP_NET_ADMIN | std::uint64_t{1} << CAP_NET_RAW);
    if (!drop.dropped) {
        (void)std::fputs("rigset-cli: cannot give up the capabilities it was started with\n", stderr);
        return 1;
    }
    if (drop.held) (void)std::fputs("rigset-cli: gave up the capabilities it was started with\n", stderr);

    // A device served takes a socket or two (its transfer, its link): a run
    // of many devices at once may use as many descriptors as the system
    // allows the user, not only the default soft limit of 1024.
    if (struct rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &files);
    }

    // SIGINT and SIGTERM (unless the starter ignores them) end the search
    // and every device's waits at once; so does a reader of the results
    // that goes away (a closed pipe): every transfer under way ends with an
    // ERROR to its device and nothing new starts, as on an interrupt.
    platform::StopSource interrupt;
    const platform::StopOnSignals stop_on_signals(interrupt, results_fd);

    // The firewall manager is asked over D-Bus, which wants an application
    // object: made before the first search asks it, on this thread (a
    // command that searches not, for devices given with their type, makes
    // none). No window system is touched.
    std::optional<QCoreApplication> app;

    // Standard output carries the results only: the diagnostic lines that
    // the lower layers write to std::cout for the windows' console are
    // dropped, and the results go to the descriptor directly (a failed
    // write is kept: the run then fails).
    cli::DescriptorBuffer results_buffer(results_fd);
    // Where SIGPIPE stays ignored (the starter's choice), the failed write
    // says it.
    results_buffer.SetOnFailure([&interrupt](int error) {
        if (error == EPIPE) interrupt.request_stop();
    });
    std::ostream results(&results_buffer);
    NullBuffer null;
    std::streambuf* const console = std::cout.rdbuf(&null);

    const std::vector<std::string> args(argv + 1, argv + argc);
    cli::Environment env = cli::ProcessEnvironment(interrupt.get_token());
    env.out = &results;
    env.out_error = [&results_buffer] { return results_buffer.Error(); };
    env.firewall = [&app, &argc, argv, firewall = env.firewall]() -> std::unique_ptr<platform::FirewallZones> {
        if (QCoreApplication::instance() == nullptr) app.emplace(argc, argv);
        return firewall ? firewall() : nullptr;
    };
    const int status = cli::RunCli(args, env);
    results.flush();
    std::cout.rdbuf(console);
    return status;
}
