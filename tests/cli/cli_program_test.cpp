// rigset-cli itself, started in the lab's host namespace: SIGINT and SIGTERM
// end its search at once, a SIGINT that its starter ignores stays ignored,
// and started from a copy with file capabilities by an unprivileged user it
// holds none of them while it searches.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <fstream>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rigset_test_paths.h"
#include "tests/cli/cli_lab.h"
#include "tests/support/run_program.h"
#include "tests/fakes/firewalld/real_firewalld.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kProgram = RIGSET_BINARY_DIR "/cli/rigset-cli";
constexpr uid_t kNobody = 65534;

struct Launch {
    fs::path program = kProgram;
    std::vector<std::string> args;
    bool ignore_sigint = false;  // as a shell starts a background job
    std::optional<uid_t> uid;    // else the test's own user
    int in_fd = -1;              // its standard input; else the test's own
    int out_fd = -1;             // its standard output (a pipe); else `out`
    fs::path out;                // its standard output; else a file of the test's
    bool close_out = false;      // started with standard output closed
    std::string system_bus;      // its system bus's address; else none it can reach
};

// A started program: its pid, a descriptor that becomes readable when it
// ends, and the files of its output.
class Child {
public:
    Child(const Launch& launch, const fs::path& dir) : out_(dir / "stdout.txt"), err_(dir / "stderr.txt") {
        const int out_fd =
            ::open((launch.out.empty() ? out_ : launch.out).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err_fd = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<std::string> words{launch.program.string()};
        words.insert(words.end(), launch.args.begin(), launch.args.end());
        // Its own folders; no system bus unless the test gives one (its
        // firewall manager stays out of reach); the sanitizers' settings of
        // the test run.
        std::vector<std::string> vars = WithSanitizerOptions(
            {"PATH=/usr/bin:/bin", "HOME=" + dir.string(), "XDG_STATE_HOME=" + dir.string(),
             "XDG_CONFIG_HOME=" + dir.string(), "LANG=C.UTF-8",
             "DBUS_SYSTEM_BUS_ADDRESS=" +
                 (launch.system_bus.empty() ? std::string("unix:path=/nonexistent/bus") : launch.system_bus)});
        const std::vector<char*> argv = ExecList(words);
        const std::vector<char*> envp = ExecList(vars);
        // The program and the folder are opened while the test's rights
        // hold: another user runs them without a path through folders it may
        // not enter (a temporary folder only root may enter, for one).
        const int program_fd = ::open(launch.program.c_str(), O_RDONLY | O_CLOEXEC);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (launch.close_out) {
                ::close(STDOUT_FILENO);
            } else if (launch.out_fd >= 0) {
                ::dup2(launch.out_fd, STDOUT_FILENO);
            } else {
                ::dup2(out_fd, STDOUT_FILENO);
            }
            ::dup2(err_fd, STDERR_FILENO);
            if (launch.in_fd >= 0) ::dup2(launch.in_fd, STDIN_FILENO);
            ::signal(SIGINT, launch.ignore_sigint ? SIG_IGN : SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            if (::chdir(dir.c_str()) != 0) ::_exit(122);
            if (launch.uid &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(*launch.uid, *launch.uid, *launch.uid) != 0 ||
                 ::setresuid(*launch.uid, *launch.uid, *launch.uid) != 0))
                ::_exit(121);
            ::execveat(program_fd, "", argv.data(), envp.data(), AT_EMPTY_PATH);
            ::_exit(123);
        }
        if (program_fd >= 0) ::close(program_fd);
        ::close(out_fd);
        ::close(err_fd);
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    }
    ~Child() {
        if (!ended_ && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (pidfd_ >= 0) ::close(pidfd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const { ::kill(pid_, signal); }

    // The exit status once it ended within `limit` (-1 when a signal ended
    // it); nothing while it runs.
    std::optional<int> WaitEnd(std::chrono::milliseconds limit) {
        if (ended_) return status_;
        pollfd p{pidfd_, POLLIN, 0};
        if (pidfd_ < 0 || ::poll(&p, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
        ended_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    std::string Out() const { return test_support::ReadFile(out_); }
    std::string Err() const { return test_support::ReadFile(err_); }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

// The named capability sets ("CapEff", "CapPrm", ...) of every thread of a
// process, as /proc shows them.
std::vector<std::string> ThreadSets(pid_t pid, const std::string& set) {
    std::vector<std::string> values;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        std::istringstream status(test_support::ReadFile(task.path() / "status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(set + ":", 0) == 0)
                values.push_back(line.substr(line.find_first_not_of(" \t", set.size() + 1)));
        }
    }
    return values;
}

class CliProgramTest : public CliLab {
protected:
    // Starts the program in the host namespace.
    std::unique_ptr<Child> Start(const Launch& launch) {
        platform::NetNamespace::Scope in_host(net_->Host());
        if (!in_host.Entered()) return nullptr;
        return std::make_unique<Child>(launch, dir_.path());
    }
};

TEST_F(CliProgramTest, SigintAndSigtermEndTheSearchAtOnce) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    // A parameter file of the device's table (every value 0).
    const fs::path file = dir_.path() / "zero.TALOS_GRA_ONE";
    WriteZeroIoParamFile(file);
    const std::pair<int, std::vector<std::string>> runs[] = {
        {SIGINT, {"find"}},
        {SIGTERM, {"find"}},
        {SIGINT, {"params", "import", "--yes", file.string(), MacOf(0)}},
    };
    for (const auto& [signal, args] : runs) {
        SCOPED_TRACE(args.front() + " " + std::to_string(signal));
        // The signal must reach the program within its search of 1.5 s. On a
        // machine so busy that the test or the program stands still past the
        // search, the run went on with the search done: that run proves
        // nothing and is made again, a few times at most. A program whose
        // search a signal does not end fails every time.
        std::string missed;
        bool interrupted = false;
        for (int attempt = 0; attempt < 3 && !interrupted; ++attempt) {
            const std::size_t before = discovery_->Requests().size();
            const std::size_t connections = Modbus(0).AcceptedConnections();
            Launch launch;
            launch.args = args;
            const auto child = Start(launch);
            ASSERT_TRUE(child);
            ASSERT_TRUE(discovery_->WaitForRequests(before + 1, 60s)) << child->Err();
            child->Signal(signal);
            // The status and the line say that the signal ended the search;
            // the in-process test times the end against a long search.
            const auto status = child->WaitEnd(10000ms);
            ASSERT_TRUE(status) << "still running ten seconds after the signal";
            interrupted = child->Err().find("interrupted during the search") != std::string::npos;
            if (interrupted) {
                EXPECT_EQ(*status, 1) << child->Err();
                EXPECT_EQ(child->Out(), "");
                EXPECT_EQ(Modbus(0).AcceptedConnections(), connections);
            } else {
                missed += "attempt " + std::to_string(attempt + 1) + ":\n" + child->Err() + child->Out();
            }
        }
        EXPECT_TRUE(interrupted) << "the signal never ended the search:\n" << missed;
    }
}

// A list of devices read from a pipe whose writer says nothing more: Ctrl+C
// ends the wait at once, and nothing is sent.
TEST_F(CliProgramTest, SigintEndsTheReadingOfADeviceListFromStandardInput) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    const std::string line = IpOf(0) + "\n";
    ASSERT_EQ(::write(pipe_fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    Launch launch;
    launch.args = {"params", "show", "--devices-from", "-"};
    launch.in_fd = pipe_fds[0];
    const auto child = Start(launch);
    ASSERT_TRUE(child);
    // The program has taken the line and waits for more.
    bool taken = false;
    for (int i = 0; i < 6000 && !taken && !child->WaitEnd(0ms); ++i) {
        int waiting = -1;
        taken = ::ioctl(pipe_fds[0], FIONREAD, &waiting) == 0 && waiting == 0;
        if (!taken) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(taken) << child->Err();
    child->Signal(SIGINT);
    const auto status = child->WaitEnd(10000ms);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ASSERT_TRUE(status) << "still running ten seconds after the signal";
    EXPECT_EQ(*status, 1) << child->Err();
    EXPECT_NE(child->Err().find("interrupted while the devices were read, nothing sent"), std::string::npos)
        << child->Err();
    EXPECT_EQ(discovery_->Requests().size(), 0u);
    EXPECT_EQ(Modbus(0).AcceptedConnections(), 0);
}

TEST_F(CliProgramTest, ASigintThatItsStarterIgnoresStaysIgnored) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    Launch launch;
    launch.args = {"find"};
    launch.ignore_sigint = true;
    const auto child = Start(launch);
    ASSERT_TRUE(child);
    ASSERT_TRUE(discovery_->WaitForRequests(1, 60s)) << child->Err();
    child->Signal(SIGINT);
    const auto status = child->WaitEnd(60000ms);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << child->Err();
    EXPECT_NE(child->Out().find(MacOf(0)), std::string::npos) << child->Out();
}

TEST_F(CliProgramTest, ResultsThatCannotBeWrittenEndTheRunWithAFailure) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    struct Case {
        std::vector<std::string> args;
        bool closed;  // else a full disk
        std::string says;
    };
    const Case cases[] = {
        {{"find", "--json"}, false, "No space left on device"},
        {{"--help"}, false, "No space left on device"},
        {{"--version"}, true, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        Launch launch;
        launch.args = c.args;
        if (c.closed) {
            launch.close_out = true;
        } else {
            launch.out = "/dev/full";
        }
        const auto child = Start(launch);
        ASSERT_TRUE(child);
        const auto status = child->WaitEnd(60000ms);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 1) << c.args[0] << ": " << child->Err();
        EXPECT_NE(child->Err().find("rigset-cli: the results could not be written to standard output: " + c.says),
                  std::string::npos)
            << child->Err();
    }
}

// `rigset-cli firmware upload ... | reader` whose reader ends mid-upload:
// the run stops as on Ctrl+C. The device being sent the file and the one
// whose write request is being answered each get an ERROR, the third never
// starts, and the status says that the run failed (no death by SIGPIPE).
TEST_F(CliProgramTest, AReaderOfTheResultsThatGoesAwayStopsTheRunWithAnErrorToEveryDevice) {
    std::atomic<bool> reader_gone{false};
    fakes::ScriptedTftpPeer peers[3];
    fakes::TftpScript slow;  // a block every 20 ms
    slow.before_reply = [](int) { std::this_thread::sleep_for(20ms); };
    fakes::TftpScript answering;  // answers the request once the reader is gone
    answering.before_reply = [&reader_gone](int received) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (received == 1 && !reader_gone && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        if (received == 1) std::this_thread::sleep_for(50ms);
    };
    const fakes::TftpScript scripts[3] = {slow, answering, {}};
    // Each device on a link of its own: the ARP table holds its MAC.
    own_links_ = true;
    for (int n = 0; n < 3; ++n) {
        ASSERT_NO_FATAL_FAILURE(AddDevice(n, "VOR_K40PN"));
        bool started = false;
        net_->Devices().Run([&] { started = peers[n].Start(*platform::ParseIpv4(IpOf(n)), 69, scripts[n]); });
        ASSERT_TRUE(started) << n;
    }
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const auto file = dir_.path() / "fw.rbl";
    test_support::WriteFile(file, std::string(300 * 512, 'f'));

    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    Launch launch;
    launch.args = {"firmware", "upload", "--yes", "--jobs", "2", file.string(), IpOf(0), IpOf(1), IpOf(2)};
    launch.out_fd = out[1];
    const auto child = Start(launch);
    ::close(out[1]);
    ASSERT_TRUE(child);
    // The reader goes away once device 0 has taken a few blocks and device
    // 1's write request, which it answers only then, has arrived.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while ((peers[0].DataCount(3) == 0 || peers[1].Received().empty()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_GT(peers[0].DataCount(3), 0) << child->Err();
    ASSERT_FALSE(peers[1].Received().empty()) << child->Err();
    ::close(out[0]);
    reader_gone = true;

    const auto status = child->WaitEnd(60000ms);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1) << child->Err();
    EXPECT_NE(child->Err().find("the reader of standard output went away: the run was stopped"), std::string::npos)
        << child->Err();
    EXPECT_TRUE(ErrorReaches(peers[0]));
    EXPECT_TRUE(ErrorReaches(peers[1]));
    EXPECT_FALSE(peers[0].WriteComplete());
    // Nothing new started.
    EXPECT_TRUE(peers[2].Received().empty());
}

TEST_F(CliProgramTest, FirmwareLogToAFileIsTheDevicesLog) {
    // On a link of its own: the ARP table holds the MAC it answers with.
    own_links_ = true;
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "PELIK_RUNAR"));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(0));
    fs::create_directories(TftpRoot(0) / "log");
    std::string log;
    for (int i = 0; i < 2000; ++i) log += "line " + std::to_string(i) + "\r\n";
    test_support::WriteFile(TftpRoot(0) / "log" / "sys.log", log);
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    Launch launch;
    launch.args = {"firmware", "log", IpOf(0)};
    const auto child = Start(launch);
    ASSERT_TRUE(child);
    const auto status = child->WaitEnd(60000ms);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << child->Err();
    EXPECT_TRUE(child->Out() == log) << child->Out().size() << " bytes, not " << log.size();
    EXPECT_NE(child->Err().find("1 device(s): 1 OK, 0 failed"), std::string::npos) << child->Err();
}

TEST_F(CliProgramTest, StartedWithFileCapabilitiesByAnotherUserItHoldsNoneWhileItSearches) {
    if (::geteuid() != 0) {
        if (netns_fixture::NamespaceRequired()) FAIL() << "CI runs the tests as root";
        GTEST_SKIP() << "needs root for setcap";
    }
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    // A copy that every user can run, with the network helper's rights.
    test_support::TempDir copy_dir;
    fs::permissions(copy_dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    const fs::path copy = copy_dir.path() / "rigset-cli";
    fs::copy_file(kProgram, copy);
    ASSERT_TRUE(test_support::RunProgram({"setcap", "cap_net_admin,cap_net_raw+ep", copy.string()}))
        << "setcap (libcap2-bin) failed";
    ASSERT_EQ(::chown(dir_.path().c_str(), kNobody, kNobody), 0);

    Launch launch;
    launch.program = copy;
    launch.args = {"find"};
    launch.uid = kNobody;
    const auto child = Start(launch);
    ASSERT_TRUE(child);
    ASSERT_TRUE(discovery_->WaitForRequests(1, 60s)) << child->Err();
    for (const char* set : {"CapEff", "CapPrm", "CapInh", "CapAmb"}) {
        SCOPED_TRACE(set);
        const std::vector<std::string> values = ThreadSets(child->Pid(), set);
        ASSERT_FALSE(values.empty());
        for (const std::string& value : values) EXPECT_EQ(value, "0000000000000000");
    }
    const auto status = child->WaitEnd(60000ms);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << child->Err();
    EXPECT_NE(child->Err().find("rigset-cli: gave up the capabilities it was started with"), std::string::npos)
        << child->Err();
    EXPECT_NE(child->Out().find(MacOf(0)), std::string::npos) << child->Out();
}

// A member of `rigset` on a desktop with Debian's firewalld and polkit and no
// password agent: firewalld refuses even the question about the port
// (NotAuthorized). A search that then hears nothing fails and says so,
// naming firewalld and the one-time allowance. Root's search opens the port,
// and one that hears nothing names the firewall that runs.
TEST_F(CliProgramTest, AMembersSearchWithFirewalldAndNoPasswordAgentIsToldWhy) {
    test_support::App();  // the bus is watched through QtDBus
    std::string error;
    test_bus::RealFirewalld firewalld;
    ASSERT_TRUE(firewalld.Start(&error)) << error;
    ASSERT_EQ(::chown(dir_.path().c_str(), kNobody, kNobody), 0);

    Launch member;
    member.args = {"find"};
    member.uid = kNobody;
    member.system_bus = firewalld.Address().toStdString();
    const auto refused = Start(member);
    ASSERT_TRUE(refused);
    const auto refused_status = refused->WaitEnd(120000ms);
    ASSERT_TRUE(refused_status);
    EXPECT_EQ(*refused_status, 1) << refused->Err();
    EXPECT_NE(refused->Err().find("firewalld did not let rigset open UDP port 1901 (NotAuthorized)"), std::string::npos)
        << refused->Err();
    EXPECT_NE(refused->Err().find("firewall-cmd --permanent --add-service=rigset && firewall-cmd --reload"),
              std::string::npos)
        << refused->Err();

    Launch root;
    root.args = {"find"};
    root.system_bus = member.system_bus;
    const auto opened = Start(root);
    ASSERT_TRUE(opened);
    const auto opened_status = opened->WaitEnd(120000ms);
    ASSERT_TRUE(opened_status);
    EXPECT_EQ(*opened_status, 0) << opened->Err();
    EXPECT_NE(opened->Err().find("No device answered. firewalld runs on this computer"), std::string::npos)
        << opened->Err();
}

}  // namespace
}  // namespace cli_test
