#include "app/crash_dump.h"
#include "platform/crash_report.h"
#include "platform/paths.h"
#include "platform/rights.h"
#include "platform/worker.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>

// The sanitizers would catch these signals before the crash handler does.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of the line "key: value" of a report, or "<missing>".
std::string Field(const std::string& report, const std::string& key) {
    std::string start = "\n" + key + ": ";
    std::size_t at = report.find(start);
    if (at == std::string::npos) return "<missing>";
    at += start.size();
    return report.substr(at, report.find('\n', at) - at);
}

// The lines between "title:" and the next empty line (or the end).
std::string Section(const std::string& report, const std::string& title) {
    std::string start = "\n\n" + title + ":\n";
    std::size_t at = report.find(start);
    if (at == std::string::npos) return "";
    at += start.size();
    std::size_t end = report.find("\n\n", at);
    return report.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// What every report holds, whatever the crash.
void ExpectCompleteReport(const std::string& report, int sig, const char* name) {
    ASSERT_FALSE(report.empty()) << "no report";
    EXPECT_EQ(report.rfind("rigset crash report\n", 0), 0u) << report.substr(0, 200);
    EXPECT_EQ(Field(report, "signal"), std::to_string(sig) + " (" + name + ")");
    EXPECT_NE(Field(report, "fault address"), "<missing>");
    EXPECT_NE(Field(report, "time"), "<missing>");
    EXPECT_EQ(Field(report, "program"), platform::ProgramPath().string());
    std::string thread = Field(report, "thread");
    EXPECT_NE(thread.find_first_of("0123456789"), std::string::npos) << thread;
    std::string backtrace = Section(report, "backtrace");
    EXPECT_NE(backtrace.find("[0x"), std::string::npos) << "backtrace:\n" << backtrace;
    std::string maps = Section(report, "memory map");
    EXPECT_NE(maps.find(platform::ProgramPath().string()), std::string::npos) << maps.substr(0, 300);
    EXPECT_NE(maps.find("[stack]"), std::string::npos);
}

std::string OwnPid() { return fs::read_symlink("/proc/self").filename().string(); }

// Recurses until the stack runs out; each frame stays in use so that the
// compiler can make neither a loop nor a tail call of it.
int RecurseForever(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) return 0;
    return RecurseForever(depth + 1) + frame[0];
}

class CrashReport : public testing::Test {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '-';
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("rigset-crash-" + name + "-" + std::to_string(random()));
        fs::create_directories(dir_);
        report_ = dir_ / "crash.dmp";
        fallback_ = dir_ / "state" / "rigset" / "crash.dmp";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // Runs in the child of a death test: installs the handler with the
    // program's filter, the report path of this test and its fallback (in a
    // state folder that does not exist yet).
    void Install(const fs::path& report) const { Install(report, fallback_); }
    static void Install(const fs::path& report, const fs::path& fallback) {
        platform::DisableCoreDumps();
        if (!platform::InstallCrashHandler(report, fallback, &CrashDumpFilter)) std::_Exit(90);
    }

    fs::path dir_;
    fs::path report_;
    fs::path fallback_;
};

// ---------------------------------------------------------------------------
// Every crash signal: the report is written and the process ends with that
// very signal.

struct SignalCase {
    int sig;
    const char* name;
    void (*crash)();
};

void WriteToBadAddress() {
    volatile std::uintptr_t address = 0x28;
    *reinterpret_cast<volatile int*>(address) = 1;
}

const SignalCase kSignalCases[] = {
    {SIGSEGV, "SIGSEGV", &WriteToBadAddress},       {SIGBUS, "SIGBUS", [] { std::raise(SIGBUS); }},
    {SIGFPE, "SIGFPE", [] { std::raise(SIGFPE); }}, {SIGILL, "SIGILL", [] { std::raise(SIGILL); }},
    {SIGABRT, "SIGABRT", [] { std::abort(); }},
};

class CrashSignal : public CrashReport, public testing::WithParamInterface<SignalCase> {};

TEST_P(CrashSignal, WritesTheReportThenEndsWithTheSignal) {
    const SignalCase& c = GetParam();
    EXPECT_EXIT(
        {
            Install(report_);
            c.crash();
            std::_Exit(91);
        },
        testing::KilledBySignal(c.sig), "");
    std::string report = ReadFile(report_);
    ExpectCompleteReport(report, c.sig, c.name);
    EXPECT_NE(Field(report, "thread").find("(main thread)"), std::string::npos);
    if (c.sig == SIGSEGV) {
        EXPECT_EQ(Field(report, "fault address"), "0x28");
        EXPECT_NE(Field(report, "code").find("SEGV_MAPERR"), std::string::npos);
    } else {
        // raise() and abort() send the signal from the process itself.
        EXPECT_EQ(Field(report, "fault address"), "none (sent by process " + Field(report, "process") + ")");
    }
    EXPECT_EQ(Field(report, "reason"), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(AllCrashSignals, CrashSignal, testing::ValuesIn(kSignalCases),
                         [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST_F(CrashReport, ASecondCrashReplacesTheFirstReport) {
    {
        std::ofstream old(report_, std::ios::binary);
        for (int i = 0; i < 100000; ++i) old << "older report line\n";
    }
    EXPECT_EXIT(
        {
            Install(report_);
            WriteToBadAddress();
        },
        testing::KilledBySignal(SIGSEGV), "");
    std::string first = ReadFile(report_);
    EXPECT_EQ(first.find("older report"), std::string::npos);
    EXPECT_EQ(Field(first, "signal"), "11 (SIGSEGV)");

    EXPECT_EXIT(
        {
            Install(report_);
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    std::string second = ReadFile(report_);
    ExpectCompleteReport(second, SIGABRT, "SIGABRT");
    EXPECT_EQ(second.find("SIGSEGV"), std::string::npos);
    // The report shows addresses of the process: only its owner reads it.
    EXPECT_EQ(fs::status(report_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CrashReport, ALinkInThePlaceOfTheReportIsReplacedNotFollowed) {
    fs::path victim = dir_ / "victim.txt";
    { std::ofstream(victim) << "keep me"; }
    fs::create_symlink(victim, report_);
    EXPECT_EXIT(
        {
            Install(report_);
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(report_));
    ExpectCompleteReport(ReadFile(report_), SIGABRT, "SIGABRT");
}

// Something that is no regular file or link in the report's place (a named
// pipe, a folder) is left as it is, and so is a place where no file can be
// made: the report goes to the fallback in the state folder, which is made
// for it, and the process still ends with its signal at once.
TEST_F(CrashReport, WhereTheReportCannotBeWrittenItGoesToTheStateFolder) {
    struct Case {
        const char* what;
        fs::path place;
        bool (*make)(const fs::path&);
        bool (*still_there)(const fs::path&);
    } cases[] = {
        {"named pipe", report_, [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         [](const fs::path& p) { return fs::is_fifo(p); }},
        {"folder", report_, [](const fs::path& p) { return fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }},
        {"folder that does not exist", dir_ / "gone" / "crash.dmp", [](const fs::path&) { return true; },
         [](const fs::path& p) { return !fs::exists(p.parent_path()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make(c.place));
        EXPECT_EXIT(
            {
                Install(c.place);
                std::abort();
            },
            testing::KilledBySignal(SIGABRT), "");
        EXPECT_TRUE(c.still_there(c.place));
        ExpectCompleteReport(ReadFile(fallback_), SIGABRT, "SIGABRT");
        // Nothing was left beside it: the test's folder holds the thing in
        // the report's place (if any) and the state folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), c.place == report_ ? 2 : 1);
        std::error_code ec;
        fs::remove(c.place, ec);
        fs::remove_all(dir_ / "state");
    }
}

TEST_F(CrashReport, UncaughtExceptionOnAWorkerThread) {
    EXPECT_EXIT(
        {
            Install(report_);
            platform::Worker worker;
            worker.Start([](platform::StopToken) { throw std::runtime_error("worker\nfailed"); });
            worker.Join();
            std::_Exit(91);
        },
        testing::KilledBySignal(SIGABRT), "");
    std::string report = ReadFile(report_);
    ExpectCompleteReport(report, SIGABRT, "SIGABRT");
    EXPECT_EQ(Field(report, "reason"), "uncaught exception of type std::runtime_error: worker failed");  // one line
    EXPECT_NE(Field(report, "thread").find("(not the main thread)"), std::string::npos) << Field(report, "thread");
}

TEST_F(CrashReport, UncaughtExceptionOfAnyTypeOnAPlainThread) {
    EXPECT_EXIT(
        {
            Install(report_);
            std::thread thread([] { throw 42; });
            thread.join();
            std::_Exit(91);
        },
        testing::KilledBySignal(SIGABRT), "");
    std::string report = ReadFile(report_);
    ExpectCompleteReport(report, SIGABRT, "SIGABRT");
    EXPECT_EQ(Field(report, "reason"), "uncaught exception of type int");
    EXPECT_NE(Field(report, "thread").find("(not the main thread)"), std::string::npos);
}

TEST_F(CrashReport, TerminateWithoutAnException) {
    EXPECT_EXIT(
        {
            Install(report_);
            std::terminate();
        },
        testing::KilledBySignal(SIGABRT), "");
    std::string report = ReadFile(report_);
    ExpectCompleteReport(report, SIGABRT, "SIGABRT");
    EXPECT_EQ(Field(report, "reason"), "std::terminate called without an active exception");
}

// A stack overflow can only be reported from the alternate signal stack that
// every worker thread has.
TEST_F(CrashReport, StackOverflowOnAWorkerThread) {
    EXPECT_EXIT(
        {
            Install(report_);
            platform::Worker worker;
            worker.Start([](platform::StopToken) { RecurseForever(0); });
            worker.Join();
            std::_Exit(91);
        },
        testing::KilledBySignal(SIGSEGV), "");
    std::string report = ReadFile(report_);
    ExpectCompleteReport(report, SIGSEGV, "SIGSEGV");
    EXPECT_NE(Field(report, "thread").find("(not the main thread)"), std::string::npos);
    EXPECT_NE(Field(report, "fault address").rfind("0x", 0), std::string::npos);
}

TEST_F(CrashReport, KillFromAnotherProcess) {
    EXPECT_EXIT(
        {
            Install(report_);
            std::string command = "kill -SEGV " + OwnPid();
            (void)std::system(command.c_str());
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        testing::KilledBySignal(SIGSEGV), "");
    std::string report = ReadFile(report_);
    ExpectCompleteReport(report, SIGSEGV, "SIGSEGV");
    EXPECT_NE(Field(report, "code").find("SI_USER"), std::string::npos) << Field(report, "code");
    std::string address = Field(report, "fault address");
    EXPECT_EQ(address.rfind("none (sent by process ", 0), 0u) << address;
    EXPECT_NE(address, "none (sent by process " + Field(report, "process") + ")");
}

TEST_F(CrashReport, ANormalExitLeavesNoReport) {
    EXPECT_EXIT(
        {
            Install(report_);
            platform::Worker worker;
            worker.Start([](platform::StopToken) {});
            worker.Stop();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(report_));
}

// ---------------------------------------------------------------------------
// Where the report goes.

TEST_F(CrashReport, ThePathIsBesideTheProgramElseInTheFallbackFolder) {
    EXPECT_EQ(CrashDumpPath(dir_, dir_ / "state"), dir_ / "crash.dmp");
    EXPECT_FALSE(fs::exists(dir_ / "state"));
    // An older report, or a link that the report will replace, keeps the
    // place beside the program.
    { std::ofstream(report_) << "older report"; }
    EXPECT_EQ(CrashDumpPath(dir_, dir_ / "state"), dir_ / "crash.dmp");
    fs::remove(report_);
    fs::create_symlink(dir_ / "elsewhere", report_);
    EXPECT_EQ(CrashDumpPath(dir_, dir_ / "state"), dir_ / "crash.dmp");
    fs::remove(report_);
    EXPECT_FALSE(fs::exists(dir_ / "state"));

    EXPECT_EQ(CrashDumpPath(dir_ / "missing", dir_ / "state"), dir_ / "state" / "crash.dmp");
    EXPECT_TRUE(fs::is_directory(dir_ / "state"));
    // A named pipe or a folder in the report's place beside the program is
    // seen at start-up: the report goes to the fallback folder.
    ASSERT_EQ(::mkfifo(report_.c_str(), 0600), 0);
    EXPECT_EQ(CrashDumpPath(dir_, dir_ / "state"), dir_ / "state" / "crash.dmp");
    fs::remove(report_);
    fs::create_directory(report_);
    EXPECT_EQ(CrashDumpPath(dir_, dir_ / "state"), dir_ / "state" / "crash.dmp");
    EXPECT_TRUE(fs::is_empty(report_));
}

// CI runs as root: the child drops the capability that would let it write
// anywhere, so that the folder's mode decides.
TEST_F(CrashReport, AProgramFolderThatCannotBeWrittenSendsTheReportToTheFallback) {
    fs::path program_dir = dir_ / "bin";
    fs::path fallback = dir_ / "state" / "rigset";
    fs::create_directories(program_dir);
    fs::permissions(program_dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Crashes in a child that has no right to write into the program folder.
    auto crash_unprivileged = [&](const fs::path& fallback_dir) {
        EXPECT_EXIT(
            {
                if (!platform::DropFileAccessOverride()) std::_Exit(92);
                Install(CrashDumpPath(program_dir, fallback_dir), fallback_dir / "crash.dmp");
                WriteToBadAddress();
            },
            testing::KilledBySignal(SIGSEGV), "");
    };
    crash_unprivileged(fallback);
    EXPECT_FALSE(fs::exists(program_dir / "crash.dmp"));
    ExpectCompleteReport(ReadFile(fallback / "crash.dmp"), SIGSEGV, "SIGSEGV");

    // Neither folder can be written: no report, and the process still ends.
    fs::path unreachable = program_dir / "state";
    crash_unprivileged(unreachable);
    EXPECT_FALSE(fs::exists(program_dir / "crash.dmp"));
    EXPECT_FALSE(fs::exists(unreachable));
}

// The program's own set-up: beside the program, else (a named pipe there)
// in the state folder. One test, so that no other test uses the place
// beside the test program meanwhile.
TEST_F(CrashReport, TheInstalledFilterWritesBesideTheProgramElseInTheStateFolder) {
    const fs::path beside = platform::ProgramDir() / "crash.dmp";
    const fs::path state_home = dir_ / "state-home";
    auto crash = [&] {
        EXPECT_EXIT(
            {
                platform::DisableCoreDumps();
                if (::setenv("XDG_STATE_HOME", state_home.c_str(), 1) != 0) std::_Exit(89);
                if (!InstallCrashDumpFilter()) std::_Exit(90);
                std::abort();
            },
            testing::KilledBySignal(SIGABRT), "");
    };
    fs::remove(beside);
    crash();
    ExpectCompleteReport(ReadFile(beside), SIGABRT, "SIGABRT");
    EXPECT_FALSE(fs::exists(state_home));
    fs::remove(beside);

    ASSERT_EQ(::mkfifo(beside.c_str(), 0600), 0);
    crash();
    EXPECT_TRUE(fs::is_fifo(beside));
    fs::remove(beside);
    ExpectCompleteReport(ReadFile(state_home / "rigset" / "crash.dmp"), SIGABRT, "SIGABRT");
}

}  // namespace
