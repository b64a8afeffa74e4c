// rigset-cli: the program's device commands from a shell. No window system
// is started; SIGINT and SIGTERM stop the run cleanly.

#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <csignal>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <ostream>

#include "cli/cli.h"

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnStopSignal(int /*signal*/) { g_interrupted.store(true); }

// Takes what it is given and keeps nothing.
class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*s*/, std::streamsize n) override { return n; }
};

}  // namespace

int main(int argc, char** argv) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The firewall manager is asked over D-Bus, which wants an application
    // object; no window system is touched.
    QCoreApplication app(argc, argv);

    // Standard output carries the results only: the diagnostic lines that
    // the lower layers write to std::cout for the windows' console are
    // dropped, and the results go to the descriptor directly.
    __gnu_cxx::stdio_filebuf<char> results_buffer(::dup(STDOUT_FILENO), std::ios::out);
    std::ostream results(&results_buffer);
    NullBuffer null;
    std::streambuf* const console = std::cout.rdbuf(&null);

    const std::vector<std::string> args(argv + 1, argv + argc);
    cli::Environment env = cli::ProcessEnvironment(&g_interrupted);
    env.out = &results;
    const int status = cli::RunCli(args, env);
    results.flush();
    std::cout.rdbuf(console);
    return status;
}
