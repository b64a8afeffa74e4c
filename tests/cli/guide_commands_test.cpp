// The shell commands that the user guides' rigset-cli section and the
// README's "From a script" show, run as written by the real rigset-cli
// against fake devices that match the text (addresses, MACs, types), with
// their output held against the text. Each command runs in `sh -c` in the
// lab's host namespace, in a /tmp of the document's own (a folder of the
// test, bound there in a mount namespace of the command's own), with /tmp as
// its working folder: a command that writes /tmp/params or reads params/...
// touches nothing of the machine, and each command sees what the ones before
// it left.

#include <fcntl.h>
#include <sched.h>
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
};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The steps of the section whose "## " heading contains `heading`, up to the
// next "## " heading: in indented blocks (four spaces) and in fenced ones,
// each line "$ COMMAND" starts a step, the lines up to the next command or
// the block's end are its output (blank lines at its end left out).
std::vector<Step> StepsOf(const std::string& markdown, const std::string& heading) {
    std::vector<Step> steps;
    std::istringstream in(markdown);
    bool inside = false;
    bool fenced = false;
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
            steps.push_back({code.substr(2), {}});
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
// address or a MAC, then two spaces) just before a summary line are put in
// order here, in the text and in the output alike. Nothing else moves.
std::vector<std::string> InReportOrder(std::vector<std::string> lines) {
    static const std::regex kDeviceLine(R"(^([0-9a-f]{2}(:[0-9a-f]{2}){5}|[0-9]+(\.[0-9]+){3})  .*)");
    auto names = [](const std::string& l) { return std::regex_match(l, kDeviceLine); };
    if (lines.size() < 2 || names(lines.back())) return lines;
    auto first = lines.end() - 1;
    while (first != lines.begin() && names(*(first - 1))) --first;
    std::sort(first, lines.end() - 1);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

struct ShellRun {
    int status = -1;  // -1: it did not end in time or a signal ended it
    std::string out;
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
    // namespace, with the folder of the built rigset-cli first in PATH.
    ShellRun Shell(const std::string& command) {
        const fs::path out = dir_.path() / "out.txt";
        const fs::path err = dir_.path() / "err.txt";
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        std::vector<std::string> words = {"/bin/sh", "-c", command};
        // No system bus: the firewall manager stays out of reach.
        std::vector<std::string> vars = WithSanitizerOptions(
            {std::string("PATH=") + RIGSET_BINARY_DIR + "/cli:/usr/bin:/bin", "HOME=/tmp", "XDG_STATE_HOME=/tmp/.state",
             "XDG_CONFIG_HOME=/tmp/.config", "LANG=C.UTF-8", "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/bus"});
        const std::vector<char*> argv = ExecList(words);
        const std::vector<char*> envp = ExecList(vars);
        const std::string root = root_.string();
        const int host = net_->Host().Handle();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(null_fd, STDIN_FILENO);
            ::dup2(out_fd, STDOUT_FILENO);
            ::dup2(err_fd, STDERR_FILENO);
            if (::setns(host, CLONE_NEWNET) != 0 || ::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(root.c_str(), "/tmp", nullptr, MS_BIND, nullptr) != 0 || ::chdir("/tmp") != 0)
                ::_exit(124);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(125);
        }
        ::close(out_fd);
        ::close(err_fd);
        ::close(null_fd);
        ShellRun run;
        if (pid < 0) return run;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        pollfd p{pidfd, POLLIN, 0};
        // Generous: a busy machine and the sanitizers slow every search.
        if (pidfd < 0 || ::poll(&p, 1, 120000) != 1) ::kill(pid, SIGKILL);
        if (pidfd >= 0) ::close(pidfd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.out = test_support::ReadFile(out);
        run.err = test_support::ReadFile(err);
        return run;
    }

    // Runs every step of the section in order and holds each output against
    // the text. Returns the number of steps.
    std::size_t RunSection(const std::string& document, const std::string& heading) {
        const std::string text = test_support::ReadFile(fs::path(RIGSET_SOURCE_DIR) / document);
        const std::vector<Step> steps = StepsOf(text, heading);
        for (const Step& step : steps) {
            SCOPED_TRACE(document + ": $ " + step.command);
            const ShellRun run = Shell(step.command);
            EXPECT_NE(run.status, -1) << "did not end";
            EXPECT_NE(run.status, 124) << "could not enter the lab";
            EXPECT_EQ(Joined(InReportOrder(Lines(run.out))), Joined(InReportOrder(step.expected)))
                << "standard error:\n"
                << run.err;
            if (!run.out.empty()) {
                EXPECT_EQ(run.out.back(), '\n');
            }
        }
        return steps.size();
    }

    fs::path root_ = dir_.path() / "root";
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
        "```sh\n$ rigset-cli x\n  indented\n```\n\n## 10. Next\n\n    $ not-this-either\n";
    const std::vector<Step> steps = StepsOf(text, "rigset-cli");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].command, "rigset-cli find");
    EXPECT_EQ(steps[0].expected, (std::vector<std::string>{"line 1", "", "line 2"}));
    EXPECT_EQ(steps[1].command, "rigset-cli params");
    EXPECT_TRUE(steps[1].expected.empty());
    EXPECT_EQ(steps[2].command, "rigset-cli x");
    EXPECT_EQ(steps[2].expected, (std::vector<std::string>{"  indented"}));
}

TEST(GuideCommandSteps, OnlyTheDeviceLinesBeforeASummaryMayComeInAnyOrder) {
    const std::vector<std::string> report = {"b2:00:00:00:00:01  OK", "192.0.2.3  FAILED: x", "2 device(s): 1 OK"};
    EXPECT_EQ(InReportOrder(report),
              (std::vector<std::string>{"192.0.2.3  FAILED: x", "b2:00:00:00:00:01  OK", "2 device(s): 1 OK"}));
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
