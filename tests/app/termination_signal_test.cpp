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

// One signal mask of /proc/<pid>/status ("SigCgt": caught, "SigIgn":
// ignored).
unsigned long long SignalMask(qint64 pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) != 0) continue;
        return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    }
    return 0;
}

unsigned long long Bit(int signal) { return 1ULL << (signal - 1); }

// Whether the process has handlers for SIGTERM, SIGINT and SIGHUP.
bool CatchesTerminationSignals(qint64 pid) {
    const unsigned long long wanted = Bit(SIGTERM) | Bit(SIGINT) | Bit(SIGHUP);
    return (SignalMask(pid, "SigCgt") & wanted) == wanted;
}

// Starts the program as its tests do, through `prefix` (a program that runs
// the rest of its command line, or none). Without the network rights (root
// loses them with the bounding set) the program opens its start-up question
// first, alone.
// Kills the program at the end of its scope if it still runs, so that a
// failed check leaves no program behind.
class Reaper {
public:
    explicit Reaper(QProcess& program) : program_(program) {}
    ~Reaper() {
        if (program_.state() == QProcess::NotRunning) return;
        program_.kill();
        program_.waitForFinished(20000);
    }
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;

private:
    QProcess& program_;
};

void StartProgram(QProcess& program, const QStringList& prefix) {
    const QString binary = QStringLiteral(RIGSET_BINARY_DIR "/app/rigset");
    QStringList command;
    if (::geteuid() == 0)
        command << "setpriv"
                << "--bounding-set"
                << "-net_admin,-net_raw"
                << "--inh-caps"
                << "-all";
    command << prefix << binary;
    program.start(command.front(), command.mid(1));
}

// Waits until the question's window was shown (Qt's offscreen platform
// tells on standard error of each window it shows); its standard error.
QByteArray WaitShown(QProcess& program, bool* shown) {
    QByteArray errors;
    const auto deadline = Clock::now() + 60s;
    *shown = false;
    while (Clock::now() < deadline && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        errors += program.readAllStandardError();
        *shown = errors.contains("propagateSizeHints");
        if (*shown) break;
    }
    return errors;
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
        StartProgram(program, {});
        ASSERT_TRUE(program.waitForStarted(20000));
        // A failed check leaves no program behind.
        const Reaper reaper(program);
        // The handlers are in place, and the question's window was shown.
        bool shown = false;
        QByteArray errors = WaitShown(program, &shown);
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

// Started under nohup, the program keeps ignoring SIGHUP: its terminal
// closing does not end it. SIGTERM still ends it as a close request.
TEST(TerminationSignals, ASignalTheStarterIgnoredStaysIgnored) {
    test_support::App();
    test_support::TempDir dir;
    QProcess program;
    QProcessEnvironment env = test_support::ProgramEnvironment(dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    StartProgram(program, {"nohup"});
    ASSERT_TRUE(program.waitForStarted(20000));
    const Reaper reaper(program);
    bool shown = false;
    QByteArray errors = WaitShown(program, &shown);
    ASSERT_EQ(program.state(), QProcess::Running) << errors.toStdString();
    EXPECT_TRUE(shown) << errors.toStdString();
    const qint64 pid = program.processId();
    EXPECT_NE(SignalMask(pid, "SigIgn") & Bit(SIGHUP), 0u);
    EXPECT_EQ(SignalMask(pid, "SigCgt") & Bit(SIGHUP), 0u);
    EXPECT_EQ(SignalMask(pid, "SigCgt") & (Bit(SIGTERM) | Bit(SIGINT)), Bit(SIGTERM) | Bit(SIGINT));
    // An ignored SIGHUP is dropped when it is sent. Left at its default, it
    // would end the program before the SIGTERM that follows (the lower
    // signal is delivered first); caught, the masks above tell.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGHUP), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    const bool ended = program.waitForFinished(60000);
    if (!ended) program.kill();
    ASSERT_TRUE(ended);
    errors += program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
}

}  // namespace
