// The shell commands that the user guides' rigset-cli section and the
// README's "From a script" show, run as written by the real rigset-cli
// against fake devices that match the text (addresses, MACs, types), with
// their output held against the text. Each command runs in `sh -c` in the
// lab's host namespace, in a /tmp of the document's own (a folder of the
// test, bound there in a mount namespace of the command's own), with /tmp as
// its working folder: a command that writes /tmp/params or reads params/...
// touches nothing of the machine, and each command sees what the ones before
// it left. A build that lies below /tmp stays in the command's view: its
// folder of rigset-cli is bound at its own path inside the document's /tmp.
//
// An indented block shows standard output; a fenced block marked `console`
// shows what a terminal shows, standard error and the progress bar
// included: its commands run on a pseudo-terminal, and the screen they leave
// is held against the text.

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "rigset_test_paths.h"
#include "tests/cli/cli_lab.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

// One "$ command" line of a code block and the lines shown below it.
struct Step {
    std::string command;
    std::vector<std::string> expected;
    bool terminal = false;  // what a terminal shows, from a `console` block
};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The steps of the section whose "## " heading contains `heading`, up to the
// next "## " heading: in indented blocks (four spaces) and in fenced ones,
// each line "$ COMMAND" starts a step, the lines up to the next command or
// the block's end are its output (blank lines at its end left out). The
// steps of a block fenced as "```console" are a terminal's.
std::vector<Step> StepsOf(const std::string& markdown, const std::string& heading) {
    std::vector<Step> steps;
    std::istringstream in(markdown);
    bool inside = false;
    bool fenced = false;
    bool console = false;     // the fenced block is a terminal's
    bool collecting = false;  // lines belong to the last step's output
    for (std::string line; std::getline(in, line);) {
        if (!fenced && StartsWith(line, "## ")) {
            inside = line.find(heading) != std::string::npos;
            collecting = false;
            continue;
        }
        if (!inside) continue;
        if (StartsWith(line, "```")) {
            fenced = !fenced;
            console = fenced && line == "```console";
            collecting = false;
            continue;
        }
        std::string code;
        if (fenced) {
            code = line;
        } else if (StartsWith(line, "    ")) {
            code = line.substr(4);
        } else if (line.empty()) {
            if (collecting) steps.back().expected.emplace_back();
            continue;
        } else {
            collecting = false;
            continue;
        }
        if (StartsWith(code, "$ ")) {
            steps.push_back({code.substr(2), {}, console});
            collecting = true;
        } else if (collecting) {
            steps.back().expected.push_back(code);
        }
    }
    for (Step& step : steps) {
        while (!step.expected.empty() && step.expected.back().empty()) step.expected.pop_back();
    }
    return steps;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The report writes each device's line when the device ends, in the order
// they end (cli/output/live_report.h): the lines that name a device (an IP
// address or a MAC, then two spaces) just before a summary line, or just
// before the progress bar that a terminal keeps above it, are put in order
// here, in the text and in the output alike. Nothing else moves.
std::vector<std::string> InReportOrder(std::vector<std::string> lines) {
    static const std::regex kDeviceLine(R"(^([0-9a-f]{2}(:[0-9a-f]{2}){5}|[0-9]+(\.[0-9]+){3})  .*)");
    static const std::regex kProgressLine(R"(^\S+ \[[# ]+\] [0-9]+/[0-9]+.*)");
    auto names = [](const std::string& l) { return std::regex_match(l, kDeviceLine); };
    if (lines.size() < 2 || names(lines.back())) return lines;
    auto end = lines.end() - 1;
    if (end - lines.begin() >= 2 && std::regex_match(*(end - 1), kProgressLine)) --end;
    auto first = end;
    while (first != lines.begin() && names(*(first - 1))) --first;
    std::sort(first, end);
    return lines;
}

// The lines that bytes written to a terminal leave on its screen: a
// carriage return goes back to the line's start, a line feed to the next
// line, every other character (a UTF-8 sequence counts as one) takes the
// place of the one under it. Spaces at the ends of lines and blank lines at
// the end are left out, as a screen does not show them.
std::vector<std::string> ScreenOf(const std::string& bytes) {
    std::vector<std::vector<std::string>> screen(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            column = 0;
            ++i;
            continue;
        }
        if (c == '\n') {
            screen.emplace_back();
            column = 0;
            ++i;
            continue;
        }
        std::size_t length = 1;
        while (i + length < bytes.size() && (static_cast<unsigned char>(bytes[i + length]) & 0xC0) == 0x80) ++length;
        std::vector<std::string>& line = screen.back();
        if (line.size() <= column) line.resize(column + 1, " ");
        line[column++] = bytes.substr(i, length);
        i += length;
    }
    std::vector<std::string> lines;
    for (const std::vector<std::string>& cells : screen) {
        std::string line;
        for (const std::string& cell : cells) line += cell;
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

struct ShellRun {
    int status = -1;  // -1: it did not end in time or a signal ended it
    std::string out;  // on a terminal: every byte the terminal received
    std::string err;
};

// A device of a document: its address, MAC and family as the text shows
// them, with the parameter table of its family behind the address.
struct ShownDevice {
    const char* ip;
    const char* mac;
    const char* type;
    int table_type;
};

class GuideCommandsTest : public CliLab {
protected:
    // Each device answers the search and ARP with its own MAC: 192.0.2.2 is
    // the devices' link itself, every other address a macvlan on it.
    void AddShownDevices(const std::vector<ShownDevice>& devices) {
        const platform::NetNamespace& ns = net_->Devices();
        // Each address answers ARP on its own link only.
        ASSERT_EQ(ns.RunProgram({"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_ignore=1"}), 0);
        ASSERT_EQ(ns.RunProgram({"sysctl", "-q", "-w", "net.ipv4.conf.all.arp_announce=2"}), 0);
        int n = 0;
        for (const ShownDevice& d : devices) {
            const std::string ip = d.ip;
            if (ip == "192.0.2.2") {
                ASSERT_EQ(ns.RunProgram({"ip", "link", "set", "dev", netns_fixture::kDeviceLink, "address", d.mac}), 0);
            } else {
                const std::string link = "shown" + std::to_string(n);
                ASSERT_EQ(ns.RunProgram({"ip", "link", "add", link, "link", netns_fixture::kDeviceLink, "address",
                                         d.mac, "type", "macvlan", "mode", "bridge"}),
                          0);
                ASSERT_EQ(ns.RunProgram({"ip", "address", "add", ip + "/24", "dev", link}), 0);
                ASSERT_EQ(ns.RunProgram({"ip", "link", "set", link, "up"}), 0);
            }
            fake_discovery::FakeDevice found;
            found.mac = d.mac;
            found.ip = ip;
            found.device_type = d.type;
            found.usn = std::string("uuid:") + d.mac;
            discovery_index_[n] = discovery_->AddDevice(found);
            platform::NetNamespace::Scope in_devices(ns);
            ASSERT_TRUE(in_devices.Entered());
            auto device = std::make_unique<fakes::FakeModbusDevice>(fakes::ParamTableRegisterMap(d.table_type));
            ASSERT_TRUE(device->Start(ip, 50002)) << device->ErrorText();
            modbus_.emplace_back(n++, std::move(device));
        }
        ASSERT_NO_FATAL_FAILURE(StartDiscovery());
        fs::create_directories(root_);
    }

    // What a firmware rollout to the shown devices needs: the file `fw.rbl`
    // in the working folder, and each device (device n of AddShownDevices)
    // taking uploads with in.tftpd and coming back from the reboot
    // announcing 2.0.0.
    void TakeFirmware(const std::vector<ShownDevice>& devices) {
        test_support::WriteFile(root_ / "fw.rbl", firmware_);
        for (int n = 0; n < static_cast<int>(devices.size()); ++n) {
            ASSERT_NO_FATAL_FAILURE(AddTftpd(n, devices[static_cast<std::size_t>(n)].ip));
            RestartsAs(n, Comes("2.0.0"));
        }
    }

    const std::string firmware_ = std::string(3000, 'n');

    // `command` in sh, as a person types it in a shell: in the host
    // namespace, with the folder of the built rigset-cli first in PATH. On a
    // terminal, standard input, output and error are a pseudo-terminal's,
    // which the command has as its controlling terminal; otherwise standard
    // input is /dev/null and the outputs go to files.
    ShellRun Shell(const std::string& command, bool terminal = false) {
        const fs::path out = dir_.path() / "out.txt";
        const fs::path err = dir_.path() / "err.txt";
        int out_fd = -1;
        int err_fd = -1;
        int in_fd = -1;
        int master_fd = -1;
        if (terminal) {
            winsize size{};
            size.ws_row = 50;
            size.ws_col = 200;
            if (::openpty(&master_fd, &in_fd, nullptr, nullptr, &size) != 0) return {};
            ::fcntl(master_fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(in_fd, F_SETFD, FD_CLOEXEC);
            out_fd = in_fd;
            err_fd = in_fd;
        } else {
            out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            in_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
        std::vector<std::string> words = {"/bin/sh", "-c", command};
        // No system bus: the firewall manager stays out of reach.
        std::vector<std::string> vars = WithSanitizerOptions(
            {"PATH=" + cli_dir_.string() + ":/usr/bin:/bin", "HOME=/tmp", "XDG_STATE_HOME=/tmp/.state",
             "XDG_CONFIG_HOME=/tmp/.config", "LANG=C.UTF-8", "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/bus"});
        const std::vector<char*> argv = ExecList(words);
        const std::vector<char*> envp = ExecList(vars);
        const std::string root = root_.string();
        const std::string cli_dir = cli_dir_.string();
        // A build below /tmp: its folder of rigset-cli, bound at the same
        // path inside the document's /tmp (which carries the bind along).
        const bool keep_cli = !cli_in_root_.empty();
        const std::string cli_in_root = cli_in_root_.string();
        if (keep_cli) fs::create_directories(cli_in_root_);
        const int host = net_->Host().Handle();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (terminal && (::setsid() < 0 || ::ioctl(in_fd, TIOCSCTTY, 0) != 0)) ::_exit(124);
            ::dup2(in_fd, STDIN_FILENO);
            ::dup2(out_fd, STDOUT_FILENO);
            ::dup2(err_fd, STDERR_FILENO);
            if (::setns(host, CLONE_NEWNET) != 0 || ::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                (keep_cli && ::mount(cli_dir.c_str(), cli_in_root.c_str(), nullptr, MS_BIND, nullptr) != 0) ||
                ::mount(root.c_str(), "/tmp", nullptr, MS_BIND | MS_REC, nullptr) != 0 || ::chdir("/tmp") != 0)
                ::_exit(124);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(125);
        }
        if (terminal) {
            ::close(in_fd);
        } else {
            ::close(out_fd);
            ::close(err_fd);
            ::close(in_fd);
        }
        ShellRun run;
        if (pid < 0) {
            if (master_fd >= 0) ::close(master_fd);
            return run;
        }
        // Generous: a busy machine and the sanitizers slow every search.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        auto left_ms = [&] {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        };
        if (terminal) {
            // The terminal's bytes until its last writer has closed it (the
            // read then fails with EIO).
            for (;;) {
                pollfd p{master_fd, POLLIN, 0};
                const int ready = ::poll(&p, 1, left_ms());
                if (ready < 0 && errno == EINTR) continue;
                if (ready != 1) break;
                char buffer[4096];
                const ssize_t n = ::read(master_fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                run.out.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(master_fd);
        }
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        pollfd p{pidfd, POLLIN, 0};
        if (pidfd < 0 || ::poll(&p, 1, left_ms()) != 1) ::kill(pid, SIGKILL);
        if (pidfd >= 0) ::close(pidfd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
        if (!terminal) {
            run.out = test_support::ReadFile(out);
            run.err = test_support::ReadFile(err);
        }
        return run;
    }

    // Runs every step of the section in order and holds each output against
    // the text. Returns the number of steps.
    std::size_t RunSection(const std::string& document, const std::string& heading) {
        const std::string text = test_support::ReadFile(fs::path(RIGSET_SOURCE_DIR) / document);
        const std::vector<Step> steps = StepsOf(text, heading);
        for (const Step& step : steps) {
            SCOPED_TRACE(document + (step.terminal ? ", on a terminal: $ " : ": $ ") + step.command);
            const ShellRun run = Shell(step.command, step.terminal);
            EXPECT_NE(run.status, -1) << "did not end";
            EXPECT_NE(run.status, 124) << "could not enter the lab";
            if (step.terminal) {
                EXPECT_EQ(Joined(InReportOrder(ScreenOf(run.out))), Joined(InReportOrder(step.expected)))
                    << "the terminal received:\n"
                    << run.out;
                continue;
            }
            EXPECT_EQ(Joined(InReportOrder(Lines(run.out))), Joined(InReportOrder(step.expected)))
                << "standard error:\n"
                << run.err;
            if (!run.out.empty()) {
                EXPECT_EQ(run.out.back(), '\n');
            }
        }
        return steps.size();
    }

    // The document's /tmp.
    fs::path root_ = dir_.path() / "root";
    // The folder of the built rigset-cli, and where the document's /tmp
    // shows it when it lies below the machine's /tmp (else empty).
    const fs::path cli_dir_ = fs::weakly_canonical(fs::path(RIGSET_BINARY_DIR) / "cli");
    const fs::path cli_in_root_ = InRoot(cli_dir_);

private:
    fs::path InRoot(const fs::path& folder) const {
        const fs::path below = folder.lexically_relative(fs::weakly_canonical("/tmp"));
        if (below.empty() || *below.begin() == "..") return {};
        return root_ / below;
    }
};

// What the guides' example shows: two 16/16 modules and an encoder; nothing
// at 192.0.2.9.
const std::vector<ShownDevice> kGuideDevices = {
    {"192.0.2.2", "fa:2a:5c:f9:8c:1d", "TALOS_GRA_ONE", 1},
    {"192.0.2.3", "3e:fd:4f:1c:1f:3f", "TALOS_GRA_ONE", 1},
    {"192.0.2.4", "62:6b:54:b0:51:11", "PELIK_RUNAR", 3},
};

TEST(GuideCommandSteps, CommandsAndTheirOutputAreTakenFromTheSectionAlone) {
    const std::string text =
        "## Other\n\n    $ not-this\n    no\n\n## 9. Many: rigset-cli\n\nSome text.\n\n"
        "    $ rigset-cli find\n    line 1\n\n    line 2\n\n    $ rigset-cli params\n\nText again.\n\n"
        "```sh\n$ rigset-cli x\n  indented\n```\n\nOn a terminal:\n\n"
        "```console\n$ rigset-cli y\nrigset-cli: searching\n```\n\n    $ rigset-cli z\n\n"
        "## 10. Next\n\n    $ not-this-either\n";
    const std::vector<Step> steps = StepsOf(text, "rigset-cli");
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].command, "rigset-cli find");
    EXPECT_EQ(steps[0].expected, (std::vector<std::string>{"line 1", "", "line 2"}));
    EXPECT_EQ(steps[1].command, "rigset-cli params");
    EXPECT_TRUE(steps[1].expected.empty());
    EXPECT_EQ(steps[2].command, "rigset-cli x");
    EXPECT_EQ(steps[2].expected, (std::vector<std::string>{"  indented"}));
    EXPECT_EQ(steps[3].command, "rigset-cli y");
    EXPECT_EQ(steps[3].expected, (std::vector<std::string>{"rigset-cli: searching"}));
    EXPECT_EQ(steps[4].command, "rigset-cli z");
    const std::vector<bool> terminal = {steps[0].terminal, steps[1].terminal, steps[2].terminal, steps[3].terminal,
                                        steps[4].terminal};
    EXPECT_EQ(terminal, (std::vector<bool>{false, false, false, true, false}));
}

TEST(GuideCommandSteps, TheScreenShowsWhatCarriageReturnsLeaveOfALine) {
    // A progress bar drawn over itself, blanked for a result, then kept.
    const std::string bytes =
        "rigset-cli: searching on rig0\r\n\rdevices [   ] 0/2\r                 \rb2:00  OK\r\n"
        "\rdevices [## ] 1/2\r                 \r设备  OK\r\n\rdevices [###] 2/2\r\n2 device(s)\r\n";
    EXPECT_EQ(ScreenOf(bytes), (std::vector<std::string>{"rigset-cli: searching on rig0", "b2:00  OK", "设备  OK",
                                                         "devices [###] 2/2", "2 device(s)"}));
    // A shorter line over a longer one leaves the longer one's end.
    EXPECT_EQ(ScreenOf("abcdef\rxy\n\n"), (std::vector<std::string>{"xycdef"}));
}

TEST(GuideCommandSteps, OnlyTheDeviceLinesBeforeASummaryMayComeInAnyOrder) {
    const std::vector<std::string> report = {"b2:00:00:00:00:01  OK", "192.0.2.3  FAILED: x", "2 device(s): 1 OK"};
    EXPECT_EQ(InReportOrder(report),
              (std::vector<std::string>{"192.0.2.3  FAILED: x", "b2:00:00:00:00:01  OK", "2 device(s): 1 OK"}));
    // On a terminal the progress bar stands between them and the summary.
    const std::vector<std::string> screen = {"searching", "b2:00:00:00:00:01  OK", "192.0.2.3  FAILED: x",
                                             "devices [####] 2/2", "2 device(s): 1 OK"};
    EXPECT_EQ(InReportOrder(screen),
              (std::vector<std::string>{"searching", "192.0.2.3  FAILED: x", "b2:00:00:00:00:01  OK",
                                        "devices [####] 2/2", "2 device(s): 1 OK"}));
    // A table without a summary keeps its order.
    const std::vector<std::string> table = {"MAC", "b2:00:00:00:00:01  192.0.2.3", "a2:00:00:00:00:01  192.0.2.2"};
    EXPECT_EQ(InReportOrder(table), table);
}

TEST_F(GuideCommandsTest, TheEnglishGuidesCommandsPrintWhatItShows) {
    ASSERT_NO_FATAL_FAILURE(AddShownDevices(kGuideDevices));
    EXPECT_GE(RunSection("docs/guide.md", "rigset-cli"), 3u);
}

TEST_F(GuideCommandsTest, TheChineseGuidesCommandsPrintWhatItShows) {
    ASSERT_NO_FATAL_FAILURE(AddShownDevices(kGuideDevices));
    EXPECT_GE(RunSection("docs/guide.zh_CN.md", "rigset-cli"), 3u);
}

TEST_F(GuideCommandsTest, TheReadmesScriptCommandsPrintWhatItShows) {
    // Its example has a motor driver where the guides have the encoder, and
    // rolls firmware out to all three.
    const std::vector<ShownDevice> devices = {
        {"192.0.2.2", "fa:2a:5c:f9:8c:1d", "TALOS_GRA_ONE", 1},
        {"192.0.2.3", "3e:fd:4f:1c:1f:3f", "TALOS_GRA_ONE", 1},
        {"192.0.2.4", "62:6b:54:b0:51:11", "VOR_K", 4},
    };
    ASSERT_NO_FATAL_FAILURE(AddShownDevices(devices));
    ASSERT_NO_FATAL_FAILURE(TakeFirmware(devices));
    EXPECT_GE(RunSection("README.md", "From a script"), 3u);
    // The rollout's file reached every device whole.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(test_support::ReadFile(TftpRoot(n) / "fw.rbl"), firmware_) << n;
}

}  // namespace
}  // namespace cli_test
