// rigset-cli with a fleet: more devices than the main window's list holds,
// each on a link of its own; a list's line checked against what answers at
// its address before anything is sent; two devices at one address; and
// every line that find prints taken back by --devices-from.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <sstream>

#include "cli/cli.h"
#include "cli/run/device_list.h"
#include "discovery/punycode.h"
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
        // Asked by one request to its address, not by a search.
        EXPECT_EQ(SearchesSeen(), searches);
        EXPECT_EQ(AddressedSearchesSeen(), asked + 1);
        const CliRun shown = Run({"params", "show", "--devices-from", ListFile(c.line + "\n").string()});
        EXPECT_EQ(shown.status, cli::kExitFailed) << shown.out;
        EXPECT_EQ(shown.out.find("=="), std::string::npos) << shown.out;
    }
    // A line of what answers is served, with the firmware the device gives now.
    const CliRun good = Run({"params", "show", "--devices-from", ListFile(FindLineOf(found, 0) + "\n").string()});
    EXPECT_EQ(good.status, 0) << good.out << good.err;
}

TEST_F(CliScaleTest, TwoDevicesAtOneAddressAreTwoDevicesReachedByMacAndRefusedByAddress) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "TALOS_GRA_ONE", 1));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "TALOS_GRA_ONE", 0, {}, IpOf(0)));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    ASSERT_EQ(found.size(), 2u);
    std::string list;
    for (const std::string& line : found) list += line + "\n";

    const std::size_t requests = discovery_->Requests().size();
    const CliRun blink = Run({"blink", "on", "--devices-from", ListFile(list).string()});
    EXPECT_EQ(blink.status, 0) << blink.out << blink.err;
    EXPECT_EQ(blink.err.find("the same device"), std::string::npos) << blink.err;
    EXPECT_NE(blink.out.find("2 device(s): 2 OK, 0 failed"), std::string::npos) << blink.out;
    EXPECT_TRUE(discovery_->WaitForRequests(requests + 2, 10s));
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
    EXPECT_EQ(SearchesSeen(), searches);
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

}  // namespace
}  // namespace cli_test
