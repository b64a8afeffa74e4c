// rigset-cli's search, the refusals of bad input, and a MAC that no device
// answers.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <functional>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "tests/cli/cli_lab.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using CliNetworkTest = CliLab;

TEST_F(CliNetworkTest, FindListsTwentyDevicesAsJsonAndAsATable) {
    for (int n = 0; n < 20; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, n % 2 == 0 ? "TALOS_GRA_ONE" : "VOR_K40PN"));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());

    const CliRun json = Run({"find", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 20u) << json.out;
    // One compact object per line, with every field of the device.
    std::vector<QJsonObject> objects;
    for (const std::string& line : lines) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        ASSERT_TRUE(document.isObject()) << line;
        EXPECT_EQ(document.toJson(QJsonDocument::Compact).toStdString(), line);
        objects.push_back(document.object());
    }
    for (int n = 0; n < 20; ++n) {
        const QJsonObject expected{{"mac", QString::fromStdString(MacOf(n))},
                                   {"ip", QString::fromStdString(IpOf(n))},
                                   {"gateway", "192.0.2.254"},
                                   {"mask", "255.255.255.0"},
                                   {"type", n % 2 == 0 ? "TALOS_GRA_ONE" : "VOR_K40PN"},
                                   {"firmware", "1.0.3"},
                                   {"name", QString::fromStdString("station" + std::to_string(n))}};
        EXPECT_NE(std::find(objects.begin(), objects.end(), expected), objects.end())
            << QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString();
    }

    const CliRun table = Run({"find"});
    ASSERT_EQ(table.status, 0) << table.err;
    const auto rows = Lines(table.out);
    ASSERT_EQ(rows.size(), 21u) << table.out;
    EXPECT_NE(rows[0].find("MAC Address"), std::string::npos);
    EXPECT_NE(table.out.find(MacOf(19) + "  " + IpOf(19)), std::string::npos) << table.out;
}

TEST_F(CliNetworkTest, EscapeSequencesFromADeviceReachNoTerminal) {
    const std::string station = "io\x1b]0;owned\a\x1b[2J";
    const std::string type = "TALOS\x1b[31mRED";
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, type, 0, station));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());

    const CliRun table = Run({"find"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("TALOS\\x1b[31mRED"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("io\\x1b]0;owned\\x07\\x1b[2J"), std::string::npos) << table.out;
    for (const char ch : table.out + table.err) {
        const auto byte = static_cast<unsigned char>(ch);
        EXPECT_TRUE(byte >= 0x20 || ch == '\n') << "control byte " << int{byte} << " in " << table.out;
    }

    const CliRun json = Run({"find", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 1u) << json.out;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(lines[0]), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[0];
    EXPECT_EQ(document.object().value("name").toString().toStdString(), station);
    EXPECT_EQ(document.object().value("type").toString().toStdString(), type);

    // The per-device lines and the messages: a device that is no parameter
    // device fails with its MAC, which the device also sent.
    const CliRun shown = Run({"params", "show", MacOf(0)});
    EXPECT_EQ(shown.status, cli::kExitFailed);
    for (const char ch : shown.out + shown.err) EXPECT_NE(ch, '\x1b') << shown.out << shown.err;
}

// Runs rigset-cli with the interrupt requested (as SIGINT requests it) once
// the devices have seen its search; the time from the interrupt to the end
// of the run in `took`.
CliRun InterruptedInTheSearch(fake_discovery::FakeDiscoveryResponder& discovery, platform::StopSource& interrupt,
                              const std::function<CliRun()>& run, std::chrono::steady_clock::duration& took,
                              std::size_t requests = 1) {
    const std::size_t before = discovery.Requests().size() + requests - 1;
    std::chrono::steady_clock::time_point interrupted = std::chrono::steady_clock::now();
    std::thread signal([&] {
        if (discovery.WaitForRequests(before + 1, std::chrono::seconds(60)))
            interrupted = std::chrono::steady_clock::now();
        interrupt.request_stop();
    });
    const CliRun result = run();
    const auto ended = std::chrono::steady_clock::now();
    signal.join();
    took = ended - interrupted;
    return result;
}

TEST_F(CliNetworkTest, AnInterruptEndsTheSearchOfFindAndOfAnImportAtOnce) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    // A parameter file that the device's table takes.
    const auto file = dir_.path() / "zero.TALOS_GRA_ONE";
    WriteZeroIoParamFile(file);

    // A search that would take half a minute.
    env_.search_ms = 30000;
    const std::vector<std::vector<std::string>> commands = {{"find"},
                                                            {"params", "import", "--yes", file.string(), MacOf(0)}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        interrupt_ = platform::StopSource();
        env_.interrupt = interrupt_.get_token();
        std::chrono::steady_clock::duration took{};
        const CliRun run = InterruptedInTheSearch(
            *discovery_, interrupt_, [&] { return Run(args); }, took);
        EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_NE(run.err.find("interrupted during the search, nothing sent"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(Modbus(0).AcceptedConnections(), 0);

    // A discovery command interrupted after it went out says so (the device
    // does not acknowledge it, so only the interrupt ends its wait).
    fake_discovery::FakeDevice quiet;
    quiet.mac = MacOf(5);
    quiet.ip = IpOf(5);
    quiet.device_type = "TALOS_GRA_ONE";
    quiet.usn = "uuid:quiet";
    quiet.script.acknowledge = false;
    discovery_->AddDevice(quiet);
    interrupt_ = platform::StopSource();
    env_.interrupt = interrupt_.get_token();
    env_.search_ms = 800;
    env_.setting_ms = 30000;
    std::chrono::steady_clock::duration took{};
    const CliRun reset = InterruptedInTheSearch(
        *discovery_, interrupt_,
        [&] {
            return Run({"reset-network", "--yes", MacOf(5)});
        },
        took, 2);
    EXPECT_EQ(reset.status, cli::kExitFailed);
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_NE(reset.out.find(MacOf(5) + "  FAILED: interrupted after the request was sent"), std::string::npos)
        << reset.out;
}

// Runs a tool (ip) in the host namespace; true when it ended with 0.
bool RunInNamespace(const platform::NetNamespace& ns, std::vector<std::string> words) {
    platform::NetNamespace::Scope in(ns);
    return in.Entered() && test_support::RunProgram(std::move(words));
}

TEST_F(CliNetworkTest, TheAdapterOfTheSearchIsNamedAndAFirstOneWithoutAnAddressIsSaidSo) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun found = Run({"find"});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.err.find("rigset-cli: searching on rig0 (192.0.2.1)\n"), std::string::npos) << found.err;

    // The first adapter (rig0, the one the main window searches on) loses
    // its address; a second one has one, on another network.
    const platform::NetNamespace& host = net_->Host();
    ASSERT_TRUE(RunInNamespace(host, {"ip", "link", "add", "rigother", "type", "veth", "peer", "name", "rigpeer"}));
    ASSERT_TRUE(RunInNamespace(host, {"ip", "addr", "add", "198.51.100.1/24", "dev", "rigother"}));
    ASSERT_TRUE(RunInNamespace(host, {"ip", "link", "set", "rigother", "up"}));
    ASSERT_TRUE(RunInNamespace(host, {"ip", "link", "set", "rigpeer", "up"}));
    ASSERT_TRUE(RunInNamespace(host, {"ip", "addr", "del", "192.0.2.1/24", "dev", "rig0"}));
    const CliRun none = Run({"find"});
    EXPECT_EQ(none.status, cli::kExitFailed);
    EXPECT_NE(none.err.find("the first adapter, rig0, has no IPv4 address"), std::string::npos) << none.err;
    EXPECT_NE(none.err.find("give --adapter with one of: rigother (198.51.100.1)"), std::string::npos) << none.err;
    EXPECT_EQ(none.out, "");

    // On the other one nothing answers, and that is said too.
    const CliRun other = Run({"find", "--adapter", "rigother"});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_NE(other.err.find("searching on rigother (198.51.100.1)"), std::string::npos) << other.err;
    EXPECT_NE(other.err.find("no device answered the search on rigother (198.51.100.1)"), std::string::npos)
        << other.err;
}

// A search that could not have been heard fails with its cause: an adapter
// without link, a send the system refused; one whose answers a running
// firewall may drop names it and the allowance, and its status stays 0.
TEST_F(CliNetworkTest, AnEmptySearchSaysWhyNothingWasHeard) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE"));
    const platform::NetNamespace& host = net_->Host();
    env_.firewall_files = [] {
        platform::FirewallFiles files;
        files.nftables = true;
        return files;
    };
    const CliRun quiet = Run({"find"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_NE(quiet.err.find("No device answered. nftables runs on this computer"), std::string::npos) << quiet.err;

    ASSERT_TRUE(RunInNamespace(net_->Devices(), {"ip", "link", "set", netns_fixture::kDeviceLink, "down"}));
    const CliRun no_link = Run({"find"});
    EXPECT_EQ(no_link.status, cli::kExitFailed);
    EXPECT_NE(no_link.err.find("The adapter rig0 has no link"), std::string::npos) << no_link.err;

    ASSERT_TRUE(RunInNamespace(net_->Devices(), {"ip", "link", "set", netns_fixture::kDeviceLink, "up"}));
    ASSERT_TRUE(RunInNamespace(host, {"nft", "add", "table", "ip", "panic"}));
    ASSERT_TRUE(RunInNamespace(
        host, {"nft", "add", "chain", "ip", "panic", "out", "{ type filter hook output priority 0 ; policy drop ; }"}));
    const CliRun refused = Run({"find"});
    EXPECT_EQ(refused.status, cli::kExitFailed);
    EXPECT_NE(refused.err.find("a firewall refuses what rigset sends"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
}

TEST_F(CliNetworkTest, BadInputIsRefusedWithStatusTwoAndNothingSent) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(0));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const auto folder = dir_.path() / "folder";
    std::filesystem::create_directories(folder);
    const auto fifo = dir_.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto text = dir_.path() / "notes.txt";
    test_support::WriteFile(text, "not a parameter file at all, just some words\n");
    const auto firmware = dir_.path() / "fw.rbl";
    test_support::WriteFile(firmware, std::string(2048, 'x'));
    const auto empty = dir_.path() / "empty.rbl";
    test_support::WriteFile(empty, "");
    const std::string ip = IpOf(0);
    const std::string mac = MacOf(0);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"params", "show", "--frobnicate", ip}, "unknown option"},
        {{"reboot", "--save", "--yes", ip}, "unknown option"},
        {{"bogus", ip}, "unknown command"},
        {{"params", "show", "192.0.2.300"}, "not a device IP address or MAC"},
        {{"blink", "on", "02:00:00:00:00"}, "not a device IP address or MAC"},
        {{"set-address", "--yes", "10.0.0.256", mac}, "malformed IPv4 address"},
        {{"set-address", "--yes", "--gateway", "1.2.3", "192.0.2.99", mac}, "malformed IPv4 address"},
        {{"params", "import", "--yes", text.string(), ip}, "not a parameter file"},
        {{"params", "import", "--yes", fifo.string(), ip}, "not a regular file"},
        {{"params", "import", "--yes", folder.string(), ip}, "not a regular file"},
        {{"firmware", "upload", "--yes", fifo.string(), ip}, "not a regular file"},
        {{"firmware", "upload", "--yes", folder.string(), ip}, "not a regular file"},
        {{"firmware", "log", fifo.string(), ip}, "not a regular file"},
        {{"params", "export", "--out", fifo.string(), ip}, "not a folder"},
        {{"params", "export", "--out", text.string(), ip}, "not a folder"},
        // A missing folder is made, but not below a file.
        {{"params", "export", "--out", (text / "sub").string(), ip}, "sub\" (Not a directory)"},
        // Not even root makes a file there.
        {{"params", "export", "--out", "/proc", ip}, "not a folder that can be written: \"/proc\" ("},
        {{"firmware", "upload", "--yes", empty.string(), ip}, "the firmware file is empty"},
        {{"firmware", "upload", "--yes", empty.string(), MacOf(0)}, "the firmware file is empty"},
        {{"params", "show", "--jobs", "0", ip}, "bad value"},
        {{"params", "show", "--jobs", "1025", ip}, "bad value"},
        {{"params", "show", "--adapter", "no-such-adapter", ip}, "no such adapter"},
        {{"firmware", "upload", firmware.string(), ip}, "--yes"},
        {{"reboot", "--all"}, "--type"},
        {{"reboot", "--yes"}, "missing DEVICE"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.status, cli::kExitBadInput) << joined << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << joined << run.out;
    }
    EXPECT_EQ(RequestsSeen(), 0u);
}

TEST_F(CliNetworkTest, AMacThatNoDeviceAnswersFailsAloneAndTheOtherIsServed) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Run({"params", "show", "02:00:00:00:99:99", MacOf(0)});
    EXPECT_EQ(run.status, cli::kExitFailed) << run.err;
    EXPECT_NE(run.out.find("02:00:00:00:99:99  FAILED: no device answered the search"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(MacOf(0) + "  OK"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 device(s): 1 OK, 1 failed"), std::string::npos) << run.out;
}

TEST_F(CliNetworkTest, WithJsonEveryLineIsOneObject) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun run = Run({"params", "show", "--json", "02:00:00:00:99:99", MacOf(0)});
    EXPECT_EQ(run.status, cli::kExitFailed) << run.err;
    std::vector<QJsonObject> objects;
    for (const std::string& line : Lines(run.out)) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        ASSERT_TRUE(document.isObject()) << line;
        objects.push_back(document.object());
    }
    ASSERT_GE(objects.size(), 4u) << run.out;
    // Each device as it ends: the one not found at once, then the table's
    // rows of the other and its object; the summary last.
    const QJsonObject missing{
        {"device", "02:00:00:00:99:99"}, {"result", "FAILED"}, {"reason", "no device answered the search"}};
    const QJsonObject served{{"device", QString::fromStdString(MacOf(0))}, {"result", "OK"}, {"reason", ""}};
    EXPECT_EQ(objects.front(), missing);
    EXPECT_EQ(objects[1]["device"].toString().toStdString(), MacOf(0));
    EXPECT_TRUE(objects[1].contains("pn") && objects[1].contains("value")) << run.out;
    EXPECT_EQ(objects[objects.size() - 2], served);
    const QJsonObject summary{{"summary", QJsonObject{{"devices", 2}, {"ok", 1}, {"failed", 1}}}};
    EXPECT_EQ(objects.back(), summary);
}

TEST_F(CliNetworkTest, SetAddressAndResetGoToTheNamedDeviceOnly) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun set = Run({"set-address", "--yes", "192.0.2.99", MacOf(1)});
    EXPECT_EQ(set.status, 0) << set.out << set.err;
    EXPECT_EQ(discovery_->Device(1).ip, "192.0.2.99");
    EXPECT_EQ(discovery_->Device(0).ip, IpOf(0));

    // The window's checks: a loopback address is refused with its text.
    const CliRun refused = Run({"set-address", "--yes", "127.0.0.9", MacOf(0)});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("cannot be in the 127.x.x.x range"), std::string::npos) << refused.out;

    // A station answers for the new address.
    arp_answers_.insert(*platform::ParseIpv4("192.0.2.98"));
    const CliRun taken = Run({"set-address", "--yes", "192.0.2.98", MacOf(0)});
    EXPECT_EQ(taken.status, 1);
    EXPECT_NE(taken.out.find("IP address 192.0.2.98 conflicts!"), std::string::npos) << taken.out;
    EXPECT_EQ(discovery_->Device(0).ip, IpOf(0));

    const CliRun reset = Run({"reset-network", "--yes", MacOf(1)});
    EXPECT_EQ(reset.status, 0) << reset.out << reset.err;
    EXPECT_EQ(discovery_->Device(1).ip, IpOf(1));
}

}  // namespace
}  // namespace cli_test
