// rigset-cli with a fleet: more devices than the main window's list holds,
// each on a link of its own; a list's line checked against what answers at
// its address before anything is sent; two devices at one address; and
// every line that find prints taken back by --devices-from.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <memory>
#include <sstream>

#include "cli/cli.h"
#include "cli/run/device_list.h"
#include "cli/run/targets.h"
#include "discovery/punycode.h"
#include "platform/firewall_zones.h"
#include "tests/cli/cli_lab.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

using namespace std::chrono_literals;

constexpr int kFleet = 40;
// Five families; the motor drivers are the most.
const char* const kFamilies[] = {"VOR_K40PN", "TALOS_GRA_ONE", "TALOS_MIV_ONE", "PELIK_RUNAR", "VORZ_03_PN"};
std::string FleetType(int n) { return kFamilies[n % 9 < 4 ? 0 : 1 + n % 4]; }

std::string Field(const std::string& line, const char* key) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object().value(key).toString().toStdString();
}

class CliScaleTest : public CliLab {
protected:
    std::filesystem::path ListFile(const std::string& text) {
        const auto file = dir_.path() / ("list" + std::to_string(++lists_));
        test_support::WriteFile(file, text);
        return file;
    }
    // The discovery requests with this command ("3" reset) per MAC.
    std::map<std::string, int> CommandsSeen(const std::string& command) const {
        std::map<std::string, int> seen;
        for (const fake_discovery::ReceivedRequest& r : discovery_->Requests()) {
            const auto c = r.headers.find("USER_ARGUMENT5");
            const auto mac = r.headers.find("USER_ARGUMENT1");
            if (c != r.headers.end() && c->second == command && mac != r.headers.end()) ++seen[mac->second];
        }
        return seen;
    }
    int lists_ = 0;
};

TEST_F(CliScaleTest, EveryDeviceOfAFleetBeyondTheWindowsListIsFoundServedAndCounted) {
    own_links_ = true;
    for (int n = 0; n < kFleet; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, FleetType(n)));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());

    const std::vector<std::string> found = FindLines();
    ASSERT_EQ(found.size(), static_cast<std::size_t>(kFleet)) << found.size();
    for (int n = 0; n < kFleet; ++n) EXPECT_EQ(Field(FindLineOf(found, n), "type"), FleetType(n)) << n;

    // --all --type serves every match.
    int drivers = 0;
    for (int n = 0; n < kFleet; ++n) drivers += FleetType(n) == "VOR_K40PN" ? 1 : 0;
    ASSERT_GT(drivers, 9);
    const CliRun blink = Run({"blink", "on", "--all", "--type", "VOR_K40", "--jobs", "8"});
    EXPECT_EQ(blink.status, 0) << blink.out << blink.err;
    const std::string served = std::to_string(drivers) + " device(s): " + std::to_string(drivers) + " OK, 0 failed";
    EXPECT_NE(blink.out.find(served), std::string::npos) << blink.out;

    // Every device of a list is reset and acknowledged.
    std::string list;
    for (const std::string& line : found) list += line + "\n";
    const CliRun reset = Run({"reset-network", "--yes", "--jobs", "8", "--devices-from", ListFile(list).string()});
    EXPECT_EQ(reset.status, 0) << reset.out << reset.err;
    EXPECT_NE(reset.out.find("40 device(s): 40 OK, 0 failed"), std::string::npos) << reset.out;
    const std::map<std::string, int> resets = CommandsSeen("3");
    for (int n = 0; n < kFleet; ++n) EXPECT_EQ(resets.count(MacOf(n)), 1u) << n;
}

// Devices may answer the host's own address rather than the group, and the
// kernel then hands each answer to one of the sockets listening on the port.
// Served side by side, each device still has its own answer: the
// confirmation before a read, and the acknowledgement of a reset.
TEST_F(CliScaleTest, DevicesThatAnswerTheHostItselfAreConfirmedAndAcknowledgedSideBySide) {
    script_.answer_to_sender = true;
    constexpr int kDevices = 8;
    for (int n = 0; n < kDevices; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    ASSERT_EQ(found.size(), static_cast<std::size_t>(kDevices));
    std::string list;
    for (const std::string& line : found) list += line + "\n";
    const std::vector<std::vector<std::string>> commands = {{"params", "show"}, {"reset-network", "--yes"}};
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--jobs", "8", "--devices-from", ListFile(list).string()});
        const CliRun run = Run(args);
        EXPECT_EQ(run.status, 0) << command[0] << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("8 device(s): 8 OK, 0 failed"), std::string::npos) << command[0] << "\n" << run.out;
    }
}

TEST_F(CliScaleTest, AListsLineThatNamesAnotherDeviceThanAnswersThereSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "VOR_K40PN", 4));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    const auto module_file = dir_.path() / "module";
    WriteZeroIoParamFile(module_file);

    // The module's line with the drive's type, the drive's line with the
    // module's, and the module's line with another MAC.
    auto replaced = [](std::string line, const std::string& from, const std::string& to) {
        return line.replace(line.find(from), from.size(), to);
    };
    struct Case {
        std::string line;
        int device;  // that answers at the line's address
        std::string says;
    };
    const Case cases[] = {
        {replaced(FindLineOf(found, 0), "\"TALOS_GRA_ONE\"", "\"VOR_K40PN\""), 0,
         "at " + IpOf(0) + " answers " + MacOf(0) + ", TALOS_GRA_ONE, not VOR_K40PN as the list says: nothing sent"},
        {replaced(FindLineOf(found, 1), "\"VOR_K40PN\"", "\"TALOS_GRA_ONE\""), 1,
         "at " + IpOf(1) + " answers " + MacOf(1) + ", VOR_K40PN, not TALOS_GRA_ONE as the list says: nothing sent"},
        {replaced(FindLineOf(found, 0), MacOf(0), MacOf(7)), 0,
         "at " + IpOf(0) + " answers " + MacOf(0) + ", TALOS_GRA_ONE, not " + MacOf(7)},
    };
    for (const Case& c : cases) {
        const int connections = Modbus(c.device).AcceptedConnections();
        const std::size_t searches = SearchesSeen();
        const std::size_t asked = AddressedSearchesSeen();
        const CliRun run = Run(
            {"params", "import", "--yes", module_file.string(), "--devices-from", ListFile(c.line + "\n").string()});
        EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_EQ(Modbus(c.device).AcceptedConnections(), connections) << "the device was talked to";
        // Looked up in what the run's one search heard: no address is
        // asked alone.
        EXPECT_EQ(SearchesSeen(), searches + 1);
        EXPECT_EQ(AddressedSearchesSeen(), asked);
        const CliRun shown = Run({"params", "show", "--devices-from", ListFile(c.line + "\n").string()});
        EXPECT_EQ(shown.status, cli::kExitFailed) << shown.out;
        EXPECT_EQ(shown.out.find("=="), std::string::npos) << shown.out;
    }
    // A line of what answers is served, with the firmware the device gives now.
    const CliRun good = Run({"params", "show", "--devices-from", ListFile(FindLineOf(found, 0) + "\n").string()});
    EXPECT_EQ(good.status, 0) << good.out << good.err;
}

// A read of a listed device asks at the line's address: where nothing
// answers there, the line says what may have kept the answer out, as an
// empty search does.
TEST_F(CliScaleTest, AListedDeviceUnheardAtItsAddressSaysWhyWhereKnown) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    std::string gone = FindLineOf(found, 0);
    gone.replace(gone.find("\"" + IpOf(0) + "\""), IpOf(0).size() + 2, "\"192.0.2.77\"");
    env_.firewall_files = [] {
        platform::FirewallFiles files;
        files.nftables = true;
        return files;
    };
    const CliRun unheard = Run({"params", "show", "--devices-from", ListFile(gone + "\n").string()});
    EXPECT_EQ(unheard.status, cli::kExitFailed) << unheard.out << unheard.err;
    EXPECT_NE(unheard.out.find("no device answers at 192.0.2.77: nothing sent"), std::string::npos) << unheard.out;
    EXPECT_NE(unheard.out.find("nftables runs on this computer"), std::string::npos) << unheard.out;

    // A request the computer refuses to send names the system's reason.
    ASSERT_EQ(net_->Host().RunProgram({"nft", "add", "table", "ip", "panic"}), 0);
    ASSERT_EQ(net_->Host().RunProgram({"nft", "add", "chain", "ip", "panic", "out",
                                       "{ type filter hook output priority 0 ; policy drop ; }"}),
              0);
    const CliRun refused = Run({"params", "show", "--devices-from", ListFile(FindLineOf(found, 0) + "\n").string()});
    EXPECT_EQ(refused.status, cli::kExitFailed) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("a firewall refuses what rigset sends"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("no device answers"), std::string::npos) << refused.out;
}

TEST_F(CliScaleTest, TwoDevicesAtOneAddressAreTwoDevicesReachedByMacAndRefusedByAddress) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "TALOS_GRA_ONE", 0, {}, IpOf(0)));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    ASSERT_EQ(found.size(), 2u);
    std::string list;
    for (const std::string& line : found) list += line + "\n";

    const CliRun blink = Run({"blink", "on", "--devices-from", ListFile(list).string()});
    EXPECT_EQ(blink.status, 0) << blink.out << blink.err;
    EXPECT_EQ(blink.err.find("the same device"), std::string::npos) << blink.err;
    EXPECT_NE(blink.out.find("2 device(s): 2 OK, 0 failed"), std::string::npos) << blink.out;
    EXPECT_TRUE(BlinksReach({0, 1}, 1));
    for (int n = 0; n < 2; ++n) EXPECT_EQ(discovery_->Device(n).blinks, 1) << n;

    const int connections = Modbus(0).AcceptedConnections();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"params", "show", IpOf(0)},
          std::vector<std::string>{"params", "show", "--devices-from", ListFile(list).string()}}) {
        const CliRun shown = Run(args);
        EXPECT_EQ(shown.status, cli::kExitFailed) << shown.out << shown.err;
        EXPECT_NE(shown.out.find("2 device(s): 0 OK, 2 failed"), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("The IP address conflicts with another network device"), std::string::npos)
            << shown.out;
        EXPECT_EQ(Modbus(0).AcceptedConnections(), connections) << "something was read";
    }
}

// Devices of six families out of the box, all at the factory address:
// nothing that writes goes to that address by IP (each device is told by
// its MAC), and a blink by IP blinks each of them.
TEST_F(CliScaleTest, DevicesAtTheFactoryAddressAreNeverWrittenByIt) {
    const std::string factory = "192.168.1.100";
    const char* const families[] = {"VOR_K40PN", "TALOS_GRA_ONE", "TALOS_MIV_ONE", "PELIK_RUNAR", "VORZ_03_PN"};
    constexpr int kDevices = 5;
    for (int n = 0; n < kDevices; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, families[n], 0, {}, factory));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(0, factory));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const auto file = dir_.path() / "fw.rbl";
    test_support::WriteFile(file, std::string(5000, 'f'));
    // Each MAC once: a device of the run on its line, the others there on
    // standard error.
    auto says_each_mac = [&](const CliRun& run, const std::string& way_out) {
        EXPECT_NE(run.out.find("The IP address conflicts with another network device"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(way_out), std::string::npos) << run.out;
        const std::string all = run.out + run.err;
        for (int n = 0; n < kDevices; ++n) {
            const std::size_t at = all.find(MacOf(n));
            EXPECT_NE(at, std::string::npos) << n << all;
            EXPECT_EQ(all.find(MacOf(n), at + 1), std::string::npos) << n << all;
        }
    };
    const std::string own_address = "give each device its own address first";

    // An upload by IP names each device that answered the search there, and
    // sends nothing to any.
    const CliRun upload = Run({"firmware", "upload", "--yes", file.string(), factory});
    EXPECT_EQ(upload.status, cli::kExitFailed) << upload.out << upload.err;
    EXPECT_NE(upload.out.find("5 device(s): 0 OK, 5 failed"), std::string::npos) << upload.out;
    says_each_mac(upload, own_address);
    // A list's line of one of them: the search heard the others too.
    const CliRun listed = Run({"firmware", "upload", "--yes", file.string(), "--devices-from",
                               ListFile(FindLineOf(FindLines(), 3)).string()});
    EXPECT_EQ(listed.status, cli::kExitFailed) << listed.out << listed.err;
    says_each_mac(listed, own_address);
    EXPECT_TRUE(std::filesystem::is_empty(TftpRoot(0)));

    // A new address by IP: each device there is refused, none takes it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set-address", "--yes", "10.95.0.253", factory},
          std::vector<std::string>{"reset-network", "--yes", factory}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
        EXPECT_NE(run.out.find("5 device(s): 0 OK, 5 failed"), std::string::npos) << args[0] << "\n" << run.out;
        says_each_mac(run, "name each device by its MAC");
    }
    EXPECT_TRUE(CommandsSeen("1").empty());
    EXPECT_TRUE(CommandsSeen("3").empty());
    for (int n = 0; n < kDevices; ++n) EXPECT_EQ(discovery_->Device(n).ip, factory) << n;

    // Each is served by its MAC.
    const CliRun moved = Run({"set-address", "--yes", "10.95.0.253", MacOf(2)});
    EXPECT_EQ(moved.status, 0) << moved.out << moved.err;
    EXPECT_EQ(discovery_->Device(2).ip, "10.95.0.253");

    const CliRun blink = Run({"blink", "on", factory});
    EXPECT_EQ(blink.status, 0) << blink.out << blink.err;
    EXPECT_NE(blink.out.find("4 device(s): 4 OK, 0 failed"), std::string::npos) << blink.out;
    // (From each of the adapter's addresses, the upload's secondary one too.)
    EXPECT_TRUE(BlinksReach({0, 1, 3, 4}, 1));
    for (int n : {0, 1, 3, 4}) EXPECT_GT(discovery_->Device(n).blinks, 0) << n;
    EXPECT_EQ(discovery_->Device(2).blinks, 0);
}

// The network commands confirm a listed device as the others do: a line
// whose device moved away, or is gone, sends nothing and fails.
TEST_F(CliScaleTest, TheNetworkCommandsSendNothingForAListsLineOfAMovedOrAGoneDevice) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE"));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "VOR_K40PN"));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    std::string moved = FindLineOf(found, 0);
    moved.replace(moved.find("\"" + IpOf(0) + "\""), IpOf(0).size() + 2, "\"" + IpOf(1) + "\"");
    std::string gone = FindLineOf(found, 0);
    gone.replace(gone.find("\"" + IpOf(0) + "\""), IpOf(0).size() + 2, "\"192.0.2.77\"");
    const std::pair<std::string, std::string> lines[] = {
        {moved, "at " + IpOf(1) + " answers " + MacOf(1) + ", VOR_K40PN, not " + MacOf(0) + ", TALOS_GRA_ONE"},
        {gone, "no device answers at 192.0.2.77: nothing sent"},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"set-address", "--yes", "192.0.2.99"}, {"reset-network", "--yes"}, {"blink", "on"}, {"blink", "off"}};
    for (const auto& [line, says] : lines) {
        for (std::vector<std::string> args : commands) {
            args.insert(args.end(), {"--devices-from", ListFile(line + "\n").string()});
            const CliRun run = Run(args);
            EXPECT_EQ(run.status, cli::kExitFailed) << args[0] << "\n" << run.out << run.err;
            EXPECT_NE(run.out.find(says), std::string::npos) << args[0] << "\n" << run.out;
            EXPECT_NE(run.out.find("1 device(s): 0 OK, 1 failed"), std::string::npos) << run.out;
        }
    }
    for (const char* command : {"1", "2", "3"}) EXPECT_TRUE(CommandsSeen(command).empty()) << command;
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(discovery_->Device(n).ip, IpOf(n)) << n;
        EXPECT_EQ(discovery_->Device(n).blinks, 0) << n;
    }
}

// Answers firewalld's questions of one zone, the port closed, and keeps
// what it was asked to open.
class RecordingFirewall : public platform::FirewallZones {
public:
    explicit RecordingFirewall(std::shared_ptr<std::vector<std::string>> opened) : opened_(std::move(opened)) {}
    bool Available() override { return true; }
    std::optional<std::string> ZoneOfInterface(const std::string&) override { return "public"; }
    std::optional<bool> QueryPort(const std::string&, const std::string&, const std::string&) override { return false; }
    bool AddPort(const std::string& zone, const std::string& port, const std::string& protocol) override {
        opened_->push_back(zone + " " + port + "/" + protocol);
        return true;
    }

private:
    std::shared_ptr<std::vector<std::string>> opened_;
};

// A list's line of a device in a network that no adapter is on, with a
// default route through another link: the firewall port is opened as for
// a search, the question goes out through the chosen adapter, and a command
// that talks to the device at its address makes it reachable first.
TEST_F(CliScaleTest, AListedDeviceElsewhereIsAskedThroughTheChosenAdapterAndMadeReachableFirst) {
    const std::string factory = "192.168.1.100";
    ASSERT_NO_FATAL_FAILURE(AddDevice(7, "TALOS_GRA_ONE", 1, {}, factory));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::string line = FindLineOf(FindLines(), 7) + "\n";
    // An office network with the default route.
    for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
             {"ip", "link", "add", "office0", "type", "veth", "peer", "name", "office1"},
             {"ip", "link", "set", "office1", "up"},
             {"ip", "address", "add", "10.9.0.1/24", "dev", "office0"},
             {"ip", "link", "set", "office0", "up"},
             {"ip", "route", "add", "default", "via", "10.9.0.254"}}) {
        ASSERT_EQ(net_->Host().RunProgram(step), 0) << step[1] << " " << step[2];
    }
    auto opened = std::make_shared<std::vector<std::string>>();
    env_.firewall = [opened] { return std::make_unique<RecordingFirewall>(opened); };

    const std::size_t searches = SearchesSeen();
    const CliRun blink = Run({"blink", "on", "--adapter", "rig0", "--devices-from", ListFile(line).string()});
    EXPECT_EQ(blink.status, 0) << blink.out << blink.err;
    EXPECT_EQ(discovery_->Device(discovery_index_.at(7)).blinks, 1);
    EXPECT_EQ(SearchesSeen(), searches + 1);
    EXPECT_EQ(*opened, std::vector<std::string>{"public 1901/udp"});

    const CliRun shown =
        Run({"params", "show", "--yes", "--adapter", "rig0", "--devices-from", ListFile(line).string()});
    EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
    EXPECT_NE(shown.out.find("DI0_filter"), std::string::npos) << shown.out;
}

TEST_F(CliScaleTest, EveryLineFindPrintsRoundTripsThroughAListWithAByteOrderMark) {
    // The longest names a device can announce: 241 bytes of ASCII, CJK
    // characters in Punycode (each three bytes decoded), bytes that are no
    // UTF-8; and a type that is none.
    std::vector<std::uint32_t> cjk;
    for (std::uint32_t i = 0; i < 240; ++i) cjk.push_back(0x4E00 + i);
    std::string punycode = "xn--" + PunycodeEncode(cjk);
    while (punycode.size() > 241) {
        cjk.pop_back();
        punycode = "xn--" + PunycodeEncode(cjk);
    }
    const std::string names[] = {std::string(241, 'n'), punycode, std::string(241, '\xff'), "station3"};
    for (int n = 0; n < 4; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE", 0, names[n]));
    ASSERT_NO_FATAL_FAILURE(AddDevice(4, std::string(128, '\xfe')));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    ASSERT_EQ(found.size(), 5u);
    EXPECT_GT(Field(FindLineOf(found, 1), "name").size(), 200u) << FindLineOf(found, 1);

    std::string list = "\xEF\xBB\xBF";
    for (const std::string& line : found) list += line + "\n";
    const cli::DeviceListResult parsed = cli::ParseDeviceList(list, "list", Language::English);
    ASSERT_TRUE(parsed.Ok()) << parsed.error;
    ASSERT_EQ(parsed.devices.size(), 5u);
    for (const cli::DeviceId& d : parsed.devices) EXPECT_TRUE(d.known) << d.text;

    const std::size_t searches = SearchesSeen();
    const CliRun blink = Run({"blink", "on", "--devices-from", ListFile(list).string()});
    EXPECT_EQ(blink.status, 0) << blink.out << blink.err;
    EXPECT_NE(blink.out.find("5 device(s): 5 OK, 0 failed"), std::string::npos) << blink.out;
    EXPECT_EQ(SearchesSeen(), searches + 1);
}

// A crowd on one segment: more devices than one /24 holds; device n's address.
constexpr int kCrowd = 250;
std::string CrowdIp(int n) { return "10.0." + std::to_string(n / 200) + "." + std::to_string(n % 200 + 1); }

TEST_F(CliScaleTest, EveryDeviceOfACrowdAnsweringBackToBackIsListed) {
    // The fake answers for every device at once, back to back, as fast as the
    // link takes them: a burst of 250 answers.
    for (int n = 0; n < kCrowd; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE", 0, {}, CrowdIp(n)));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun found = Run({"find", "--json"});
    EXPECT_EQ(found.status, 0) << found.err;
    const std::vector<std::string> lines = Lines(found.out);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kCrowd)) << found.err;
    for (int n = 0; n < kCrowd; ++n) EXPECT_EQ(Field(FindLineOf(lines, n), "ip"), CrowdIp(n)) << n;
    EXPECT_EQ(found.err.find("lost"), std::string::npos) << found.err;
}

TEST_F(CliScaleTest, AnswersLostInEveryRoundAreSaidAndTheSearchFails) {
    // A receive buffer for a few answers: every round of the search loses
    // most of the burst.
    env_.search_receive_buffer = 4096;
    for (int n = 0; n < kCrowd; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE", 0, {}, CrowdIp(n)));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun found = Run({"find"});
    EXPECT_EQ(found.status, 1) << found.err;
    EXPECT_NE(found.err.find("answers to the search were lost in each of 4 rounds"), std::string::npos) << found.err;
    EXPECT_EQ(SearchesSeen(), 4u);
    // What was heard is listed: the header and the devices heard.
    const std::vector<std::string> lines = Lines(found.out);
    EXPECT_GT(lines.size(), 1u);
    EXPECT_LT(lines.size(), static_cast<std::size_t>(kCrowd) + 1);

    // Another command serves what it found and fails for what it could not.
    const CliRun blink = Run({"blink", "on", "--all", "--type", "TALOS_GRA", "--jobs", "8"});
    EXPECT_EQ(blink.status, 1) << blink.err;
    EXPECT_NE(blink.err.find("were lost"), std::string::npos) << blink.err;
    EXPECT_NE(blink.out.find(" 0 failed"), std::string::npos) << blink.out;
}

// Two devices out of the box at the factory address, each on a link of its
// own: a datagram to the address reaches one of them only. Who is there is
// learned from the search of the group, which both answer.
TEST_F(CliScaleTest, TwoDevicesAtTheFactoryAddressOnAWireAreNeverWrittenByIt) {
    own_links_ = true;
    const std::string factory = "192.168.1.100";
    for (int n = 0; n < 2; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE", 0, {}, factory));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(0, factory));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const auto file = dir_.path() / "fw.rbl";
    test_support::WriteFile(file, std::string(5000, 'f'));

    const CliRun upload = Run({"firmware", "upload", "--yes", file.string(), factory});
    EXPECT_EQ(upload.status, cli::kExitFailed) << upload.out << upload.err;
    EXPECT_NE(upload.out.find("2 device(s): 0 OK, 2 failed"), std::string::npos) << upload.out;
    for (int n = 0; n < 2; ++n) EXPECT_NE((upload.out + upload.err).find(MacOf(n)), std::string::npos) << n;
    EXPECT_TRUE(std::filesystem::is_empty(TftpRoot(0)));

    // Each list line is its device, by its MAC: the one that the address
    // does not reach too.
    const std::vector<std::string> found = FindLines();
    ASSERT_EQ(found.size(), 2u);
    // A read of either line hears both devices answer ARP at the address,
    // and reads neither, before any secondary address is asked for.
    for (int n = 0; n < 2; ++n) {
        const CliRun shown = Run({"params", "show", "--devices-from", ListFile(FindLineOf(found, n) + "\n").string()});
        EXPECT_EQ(shown.status, cli::kExitFailed) << shown.out << shown.err;
        EXPECT_NE(shown.out.find(factory + " answers for 2 devices"), std::string::npos) << n << shown.out;
        EXPECT_NE((shown.out + shown.err).find(MacOf(1 - n)), std::string::npos) << n << shown.out << shown.err;
    }
    const CliRun moved =
        Run({"set-address", "--yes", "10.97.0.251", "--devices-from", ListFile(FindLineOf(found, 1) + "\n").string()});
    EXPECT_EQ(moved.status, 0) << moved.out << moved.err;
    EXPECT_EQ(discovery_->Device(1).ip, "10.97.0.251");
    EXPECT_EQ(discovery_->Device(0).ip, factory);
}

// 250 devices at one address: every list line is served by its MAC with
// one search for the whole run, and what needs the address itself is
// refused in a short line that says the way out.
TEST_F(CliScaleTest, TwoHundredFiftyDevicesAtOneAddressAreEachServedByTheirLine) {
    const std::string factory = "192.168.1.100";
    constexpr int kShared = 250;
    for (int n = 0; n < kShared; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE", 0, {}, factory));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    ASSERT_EQ(found.size(), static_cast<std::size_t>(kShared));
    std::string list;
    for (const std::string& line : found) list += line + "\n";

    const std::size_t searches = SearchesSeen();
    const CliRun blink = Run({"blink", "on", "--jobs", "64", "--devices-from", ListFile(list).string()});
    EXPECT_EQ(blink.status, 0) << blink.out << blink.err;
    EXPECT_NE(blink.out.find("250 device(s): 250 OK, 0 failed"), std::string::npos) << blink.out;
    EXPECT_LE(SearchesSeen(), searches + cli::kSearchRounds);
    std::vector<int> shared(kShared);
    for (int n = 0; n < kShared; ++n) shared[static_cast<std::size_t>(n)] = n;
    EXPECT_TRUE(BlinksReach(shared, 1));
    for (int n = 0; n < kShared; ++n) EXPECT_EQ(discovery_->Device(n).blinks, 1) << n;

    const CliRun shown = Run({"params", "show", "--devices-from", ListFile(FindLineOf(found, 7) + "\n").string()});
    EXPECT_EQ(shown.status, cli::kExitFailed) << shown.out << shown.err;
    const std::vector<std::string> lines = Lines(shown.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(factory), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("250 devices"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("give each device its own address first"), std::string::npos) << lines.front();
    EXPECT_LT(lines.front().size(), 300u) << lines.front();
    // Each MAC there is said once.
    for (int n : {0, 7, 249}) {
        const std::string all = shown.out + shown.err;
        const std::size_t at = all.find(MacOf(n));
        EXPECT_NE(at, std::string::npos) << n;
        EXPECT_EQ(all.find(MacOf(n), at + 1), std::string::npos) << n << all;
    }
}

// A device whose MAC is no MAC is still one device by one rule: the run
// confirms it and hands its acknowledgement on to the exchange that named it.
TEST_F(CliScaleTest, ADeviceWhoseMacDoesNotParseIsAcknowledgedAsItIsConfirmed) {
    fake_discovery::FakeDevice d;
    d.mac = "device-one";
    d.ip = IpOf(0);
    d.usn = "uuid:device-one";
    discovery_->AddDevice(d);
    std::string error;
    ASSERT_TRUE(net_->AddDeviceAddress(d.ip + "/24", &error)) << error;
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const CliRun reset = Run({"reset-network", "--yes", "--all", "--type", "TALOS"});
    EXPECT_EQ(reset.status, 0) << reset.out << reset.err;
    EXPECT_NE(reset.out.find("1 device(s): 1 OK, 0 failed"), std::string::npos) << reset.out;
}

// A run that reaches more devices at their addresses than the kernel's
// neighbour table keeps says so before it starts, naming the limits and the
// kernel's words for the overflow; a run within them says nothing of it.
TEST_F(CliScaleTest, ARunLargerThanTheNeighbourTableSaysSoBeforeItStarts) {
    constexpr int kDevices = 70;
    for (int n = 0; n < kDevices; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, "TALOS_GRA_ONE", 0, {}, CrowdIp(n)));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    std::vector<std::string> args = {"firmware", "log", "--jobs", "1024"};
    for (int n = 0; n < kDevices; ++n) args.push_back(CrowdIp(n));
    struct Case {
        cli::NeighbourLimits limits;
        bool said;
    };
    for (const Case& c : {Case{{64, 128}, true}, Case{{512, 1024}, false}}) {
        env_.neighbour_limits = [limits = c.limits] { return std::optional<cli::NeighbourLimits>(limits); };
        const CliRun run = Run(args);
        const std::string says =
            "this run reaches 70 devices at their addresses, more than the kernel's neighbour "
            "table keeps (net.ipv4.neigh.default.gc_thresh2 = 64, gc_thresh3 = 128)";
        EXPECT_EQ(run.err.find(says) != std::string::npos, c.said) << run.err;
        EXPECT_EQ(run.err.find("neighbor table overflow") != std::string::npos, c.said) << run.err;
        EXPECT_NE(run.out.find("70 device(s)"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("neighbour table is full"), std::string::npos) << run.out;
    }

    // A device that fails while the table is full says so on its line.
    env_.neighbour_limits = [] { return std::optional<cli::NeighbourLimits>(cli::NeighbourLimits{64, 128}); };
    env_.neighbours = [](std::vector<platform::Ipv4Neighbour>& rows) {
        rows.assign(128, platform::Ipv4Neighbour{});
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i].address = platform::MakeIpv4(198, 51, 100, 1 + i);
        return 0;
    };
    // (One device's log alone: its line goes to standard error.)
    const CliRun full = Run({"firmware", "log", CrowdIp(0)});
    EXPECT_EQ(full.status, cli::kExitFailed) << full.out << full.err;
    EXPECT_NE(full.err.find("the kernel's neighbour table is full (128 entries, net.ipv4.neigh.default.gc_thresh3 = "
                            "128): neighbor table overflow"),
              std::string::npos)
        << full.err;
}

}  // namespace
}  // namespace cli_test
