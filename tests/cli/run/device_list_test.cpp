// The list of --devices-from: addresses, MACs and find --json lines, the
// lines skipped, a malformed line named by its number, and the merge with
// the command line's devices.

#include "cli/run/device_list.h"

#include <gtest/gtest.h>

#include <sstream>

#include "discovery/ssdp_message.h"
#include "tests/support/temp_dir.h"

namespace cli {
namespace {

constexpr const char* kFindLine =
    R"({"mac":"02:00:00:00:00:0A","ip":"192.0.2.10","gateway":"192.0.2.254","mask":"255.255.255.0",)"
    R"("type":"TALOS_GRA_ONE","firmware":"1.0.3","name":"station0"})";

TEST(DeviceList, TakesAddressesMacsAndFindLinesAndSkipsBlankAndCommentLines) {
    const std::string text = std::string("# the line of machine 4\n\n   \n192.0.2.11\r\n  02:00:00:00:00:0c  \n") +
                             kFindLine + "\n" + R"({"ip":"192.0.2.13"})" + "\n" + R"({"mac":"02-00-00-00-00-0e"})" +
                             "\n\t# indented comment";
    const DeviceListResult list = ParseDeviceList(text, "devices", Language::English);
    ASSERT_TRUE(list.Ok()) << list.error;
    ASSERT_EQ(list.devices.size(), 5u);

    EXPECT_EQ(list.devices[0].text, "192.0.2.11");
    EXPECT_FALSE(list.devices[0].by_mac);
    EXPECT_EQ(list.devices[0].ip, *platform::ParseIpv4("192.0.2.11"));
    EXPECT_FALSE(list.devices[0].known);

    EXPECT_TRUE(list.devices[1].by_mac);
    EXPECT_EQ(list.devices[1].mac, *ParseMacText("02:00:00:00:00:0c"));

    const DeviceId& known = list.devices[2];
    ASSERT_TRUE(known.known);
    EXPECT_EQ(known.ip, *platform::ParseIpv4("192.0.2.10"));
    EXPECT_EQ(known.mac, *ParseMacText("02:00:00:00:00:0a"));
    EXPECT_EQ(ssdp::FieldText(known.known->mac), "02:00:00:00:00:0A");
    EXPECT_EQ(ssdp::FieldText(known.known->ip), "192.0.2.10");
    EXPECT_EQ(ssdp::FieldText(known.known->device_address), "192.0.2.10");
    EXPECT_EQ(ssdp::FieldText(known.known->gateway), "192.0.2.254");
    EXPECT_EQ(ssdp::FieldText(known.known->mask), "255.255.255.0");
    EXPECT_EQ(ssdp::FieldText(known.known->device_type), "TALOS_GRA_ONE");
    EXPECT_EQ(ssdp::FieldText(known.known->firmware_version), "1.0.3");
    EXPECT_EQ(known.known->ipv4[3], 10);
    EXPECT_FALSE(known.known->IsFree());

    // An object with an address only is searched for.
    EXPECT_FALSE(list.devices[3].known);
    EXPECT_FALSE(list.devices[3].by_mac);
    EXPECT_EQ(list.devices[3].text, "192.0.2.13");
    EXPECT_TRUE(list.devices[4].by_mac);
    EXPECT_FALSE(list.devices[4].known);
}

TEST(DeviceList, AMalformedLineRefusesTheWholeListNamingItsNumber) {
    struct Case {
        std::string line;
        std::string says;
    };
    const Case cases[] = {
        {"192.0.2.300", "not a device"},
        {"02:00:00:00:00", "not a device"},
        {"host.example", "not a device"},
        {"192.0.2.10 192.0.2.11", "not a device"},
        {"{\"ip\":\"192.0.2.10\"", "not a JSON object"},
        {"{\"ip\":\"192.0.2.10\",\"colour\":\"red\"}", "unknown key \"colour\""},
        {"{\"ip\":10}", "no text"},
        {"{\"ip\":\"192.0.2\"}", "malformed ip"},
        {"{\"mac\":\"zz:00:00:00:00:00\"}", "malformed mac"},
        {"{\"name\":\"station\"}", "neither ip nor mac"},
        {"{}", "neither ip nor mac"},
        {"{\"ip\":\"192.0.2.10\",\"type\":\"TALOS_GRA_ONE\",\"firmware\":\"1.0.3\"}", "needs mac"},
        {std::string(kFindLine).replace(std::string(kFindLine).find("02:00:00:00:00:0A"), 17, ""), "malformed mac"},
        // A line's mask is a netmask and its gateway an address.
        {std::string(kFindLine).replace(std::string(kFindLine).find("255.255.255.0"), 13, "255.255.0"),
         "the mask is no netmask"},
        {std::string(kFindLine).replace(std::string(kFindLine).find("255.255.255.0"), 13, "255.0.255.0"),
         "the mask is no netmask"},
        {std::string(kFindLine).replace(std::string(kFindLine).find("192.0.2.254"), 11, "gateway"),
         "the gateway is no IPv4 address"},
        // Longer than find can print: 241 encoded bytes, each decoded into
        // at most four.
        {"{\"ip\":\"192.0.2.10\",\"name\":\"" + std::string(965, 'n') + "\"}", "too long"},
    };
    for (const Case& c : cases) {
        const std::string text = "192.0.2.10\n# fine so far\n\n" + c.line + "\n192.0.2.12\n";
        const DeviceListResult list = ParseDeviceList(text, "devices.txt", Language::English);
        EXPECT_FALSE(list.Ok()) << c.line;
        EXPECT_TRUE(list.devices.empty()) << c.line;
        EXPECT_NE(list.error.find("devices.txt:4: "), std::string::npos) << list.error;
        EXPECT_NE(list.error.find(c.says), std::string::npos) << list.error;
    }
}

TEST(DeviceList, TakesWhatFindPrintsAfterAByteOrderMark) {
    auto with = [](const std::string& key, const std::string& value) {
        std::string line = kFindLine;
        const std::size_t at = line.find("\"" + key + "\":\"") + key.size() + 4;
        return line.replace(at, line.find('"', at) - at, value);
    };
    const std::string lines[] = {
        std::string("\xEF\xBB\xBF") + kFindLine,
        with("name", std::string(964, 'n')),
        // A byte that is no UTF-8 is printed as U+FFFD, three bytes.
        with("type", std::string(128 * 3, 'T')),
        with("firmware", ""),
        with("gateway", ""),
        with("mask", ""),
    };
    for (const std::string& line : lines) {
        const DeviceListResult list = ParseDeviceList(line + "\n", "list", Language::English);
        ASSERT_TRUE(list.Ok()) << list.error << "\n" << line;
        ASSERT_EQ(list.devices.size(), 1u);
        EXPECT_TRUE(list.devices[0].known) << line;
    }
}

TEST(DeviceList, LinesWithOtherMacsAtOneAddressStayApart) {
    auto line = [](const char* mac) {
        std::string text = kFindLine;
        return text.replace(text.find("02:00:00:00:00:0A"), 17, mac);
    };
    const DeviceListResult listed = ParseDeviceList(
        line("02:00:00:00:00:0A") + "\n" + line("02:00:00:00:00:0B") + "\n192.0.2.10\n02:00:00:00:00:0b\n", "list",
        Language::English);
    ASSERT_TRUE(listed.Ok()) << listed.error;
    std::vector<std::string> notes;
    const std::vector<DeviceId> merged = MergeDevices({}, listed.devices, notes, Language::English);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].mac, *ParseMacText("02:00:00:00:00:0a"));
    EXPECT_EQ(merged[1].mac, *ParseMacText("02:00:00:00:00:0b"));
    // The address alone and the MAC again are names of devices listed.
    EXPECT_EQ(notes.size(), 2u);
}

TEST(DeviceList, ARefusalShowsNoControlCharacterOfTheLine) {
    const DeviceListResult list =
        ParseDeviceList("{\"ip\":\"192.0.2.10\",\"\x1b]0;owned\x07\":\"x\"}\n", "list", Language::English);
    ASSERT_FALSE(list.Ok());
    EXPECT_EQ(list.error.find('\x1b'), std::string::npos) << list.error;
    EXPECT_NE(list.error.find("\\x1b]0;owned\\x07"), std::string::npos) << list.error;
}

InputReader InputOf(std::string text) {
    return [text](std::size_t limit) -> std::optional<std::string> { return text.substr(0, limit + 1); };
}

TEST(DeviceList, ReadsAFileOrStandardInputAndRefusesWhatIsNoRegularFile) {
    test_support::TempDir dir;
    const auto file = dir.path() / "devices";
    test_support::WriteFile(file, "192.0.2.10\n02:00:00:00:00:0b\n");
    const DeviceListResult from_file = ReadDeviceList(file.string(), {}, Language::English);
    ASSERT_TRUE(from_file.Ok()) << from_file.error;
    EXPECT_EQ(from_file.devices.size(), 2u);

    const DeviceListResult from_input = ReadDeviceList("-", InputOf(std::string(kFindLine) + "\n"), Language::English);
    ASSERT_TRUE(from_input.Ok()) << from_input.error;
    ASSERT_EQ(from_input.devices.size(), 1u);
    EXPECT_TRUE(from_input.devices[0].known);

    const DeviceListResult refused = ReadDeviceList("-", InputOf("192.0.2.10\nnonsense\n"), Language::English);
    EXPECT_NE(refused.error.find("standard input:2: "), std::string::npos) << refused.error;

    EXPECT_FALSE(ReadDeviceList(dir.path().string(), {}, Language::English).Ok());
    EXPECT_FALSE(ReadDeviceList((dir.path() / "missing").string(), {}, Language::English).Ok());

    EXPECT_NE(ReadDeviceList("-", InputOf(std::string(kMaxDeviceListBytes + 10, '#')), Language::English)
                  .error.find("too long"),
              std::string::npos);
    // Standard input that cannot be read (an interrupt): refused, not empty.
    EXPECT_FALSE(ReadDeviceList(
                     "-", [](std::size_t) { return std::optional<std::string>(); }, Language::English)
                     .Ok());
}

TEST(DeviceList, EachDeviceOnceAKnownLineTakingThePlaceOfAnAddress) {
    const DeviceListResult named = ParseDeviceList("192.0.2.10\n192.0.2.11\n", "args", Language::English);
    const DeviceListResult listed = ParseDeviceList(
        std::string("192.0.2.11\n02:00:00:00:00:0a\n") + kFindLine + "\n192.0.2.12\n" + kFindLine + "\n", "list",
        Language::English);
    ASSERT_TRUE(named.Ok() && listed.Ok());
    std::vector<std::string> notes;
    const std::vector<DeviceId> merged = MergeDevices(named.devices, listed.devices, notes, Language::English);
    ASSERT_EQ(merged.size(), 3u);
    // 192.0.2.10 by its address, then by its MAC and as a find line: once,
    // as the known device, in the place of its first naming.
    EXPECT_TRUE(merged[0].known);
    EXPECT_EQ(merged[1].text, "192.0.2.11");
    EXPECT_EQ(merged[2].text, "192.0.2.12");
    EXPECT_EQ(notes.size(), 4u);
    for (const std::string& note : notes)
        EXPECT_NE(note.find(": the same device, served once as "), std::string::npos) << note;
    EXPECT_EQ(notes.front(), "192.0.2.11, 192.0.2.11: the same device, served once as 192.0.2.11");
}

}  // namespace
}  // namespace cli
