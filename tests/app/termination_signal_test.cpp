// The program itself, on Qt's offscreen platform, ended by the signals of a
// log-out (SIGTERM), of Ctrl+C in its terminal (SIGINT) and of that terminal
// closing (SIGHUP) while a box is open: each ends it as a close request to
// the main window does, with status 0, no crash report and no file left
// half-written.

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

#include "rigset_test_paths.h"
#include "tests/support/program_environment.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Whether the process has handlers for SIGTERM, SIGINT and SIGHUP (the
// "SigCgt" mask of /proc/<pid>/status).
bool CatchesTerminationSignals(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        const auto bit = [](int signal) { return 1ULL << (signal - 1); };
        const unsigned long long wanted = bit(SIGTERM) | bit(SIGINT) | bit(SIGHUP);
        return (mask & wanted) == wanted;
    }
    return false;
}

// Every file under `root`, by its path below it.
std::set<std::string> FilesUnder(const std::filesystem::path& root) {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) files.insert(std::filesystem::relative(it->path(), root).string());
    }
    return files;
}

TEST(TerminationSignals, EndTheProgramAsACloseRequestWithStatusZero) {
    test_support::App();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        test_support::TempDir dir;
        QProcess program;
        QProcessEnvironment env = test_support::ProgramEnvironment(dir.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        const std::set<std::string> before = FilesUnder(dir.path());
        const std::filesystem::path report = RIGSET_BINARY_DIR "/app/crash.dmp";
        const auto report_time = [&] {
            std::error_code ec;
            return std::filesystem::last_write_time(report, ec);
        };
        const auto report_before = report_time();
        // Without the network rights (root loses them with the bounding set)
        // the program opens its start-up question first, alone.
        const QString binary = QStringLiteral(RIGSET_BINARY_DIR "/app/rigset");
        if (::geteuid() == 0) {
            program.start("setpriv", {"--bounding-set", "-net_admin,-net_raw", "--inh-caps", "-all", binary});
        } else {
            program.start(binary, {});
        }
        ASSERT_TRUE(program.waitForStarted(20000));
        // A failed check leaves no program behind.
        const std::unique_ptr<QProcess, void (*)(QProcess*)> reaper(&program, [](QProcess* p) {
            if (p->state() == QProcess::NotRunning) return;
            p->kill();
            p->waitForFinished(20000);
        });
        // The handlers are in place, and the question's window was shown
        // (Qt's offscreen platform tells on standard error of each window it
        // shows).
        QByteArray errors;
        const auto deadline = Clock::now() + 60s;
        bool shown = false;
        while (Clock::now() < deadline && program.state() == QProcess::Running) {
            program.waitForReadyRead(100);
            errors += program.readAllStandardError();
            shown = errors.contains("propagateSizeHints");
            if (shown) break;
        }
        ASSERT_EQ(program.state(), QProcess::Running) << errors.toStdString();
        EXPECT_TRUE(shown) << errors.toStdString();
        EXPECT_TRUE(CatchesTerminationSignals(program.processId()));
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        const bool ended = program.waitForFinished(60000);
        if (!ended) program.kill();
        ASSERT_TRUE(ended);
        errors += program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
        EXPECT_EQ(report_time(), report_before);
        // Nothing new and nothing left half-written: no file was made.
        EXPECT_EQ(FilesUnder(dir.path()), before);
    }
}

}  // namespace
