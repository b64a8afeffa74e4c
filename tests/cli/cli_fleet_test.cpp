// rigset-cli with many devices: `params diff` against a file, the devices
// of --devices-from (a file or standard input), devices given as lines of
// `find --json` reached without a search, and results written as each
// device ends.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <condition_variable>
#include <set>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "cli/run/device_list.h"
#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"
#include "params/param_table_model.h"
#include "tests/cli/cli_lab.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

using namespace std::chrono_literals;

constexpr int kTableType = 1;  // the 16/16 digital I/O modules
constexpr const char* kType = "TALOS_GRA_ONE";

// The writable free-number parameters of the table: PN and register.
struct FreeParam {
    std::string pn;
    int address = 0;
    std::uint16_t high = 0;
};
std::vector<FreeParam> FreeParams(int table_type) {
    ParamTableModel model;
    model.SetModelMode(1);
    model.SetTableType(table_type);
    model.FillRows();
    std::vector<FreeParam> params;
    for (unsigned r = 0; r < model.GetRowCount(); ++r) {
        const int row = static_cast<int>(r);
        if (model.GetRowAccessText(row, SetValue) != params::kWritable) continue;
        if (model.GetRowKindText(row, SetValue) != params::kEditStyle) continue;
        const std::string pn = model.GetParamCell(r, PN);
        const auto address = params::ParamAddress(pn, table_type);
        const auto high = params::ParseWholeNumber(model.GetParamCell(r, MaxValue));
        if (!address || !high || *high <= 0 || !params::FitsRegister(table_type, *high)) continue;
        params.push_back({pn, *address, static_cast<std::uint16_t>(*high)});
    }
    return params;
}

// Every writable free number moved to its maximum.
fakes::ModbusRegisterMap RaisedTable(int table_type) {
    fakes::ModbusRegisterMap map = fakes::ParamTableRegisterMap(table_type);
    for (const FreeParam& p : FreeParams(table_type))
        map.holding_registers[static_cast<std::size_t>(p.address)] = p.high;
    return map;
}

std::string ExportFile(const std::filesystem::path& dir, int n) {
    std::string name = MacOf(n);
    for (char& ch : name) ch = ch == ':' ? '-' : ch;
    return (dir / (name + "." + kType)).string();
}

// The PNs that a `params diff --json` run names, per device.
std::map<std::string, std::set<std::string>> DifferingPns(const std::string& out) {
    std::map<std::string, std::set<std::string>> pns;
    for (const std::string& line : Lines(out)) {
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (!object.contains("device")) continue;
        std::set<std::string>& of = pns[object.value("device").toString().toStdString()];
        for (const QJsonValue& d : object.value("differences").toArray()) {
            of.insert(d.toObject().value("pn").toString().toStdString());
        }
    }
    return pns;
}

// Standard input that holds `text`.
cli::InputReader InputOf(std::string text) {
    return [text](std::size_t limit) -> std::optional<std::string> { return text.substr(0, limit + 1); };
}

class CliFleetTest : public CliLab {
protected:
    std::filesystem::path ExportOf(int n) {
        const auto out = dir_.path() / ("export" + std::to_string(n));
        std::filesystem::create_directories(out);
        const CliRun run = Run({"params", "export", "--out", out.string(), MacOf(n)});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        return ExportFile(out, n);
    }
};

TEST_F(CliFleetTest, ADeviceMatchesItsExportUntilOneRegisterChanges) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::string file = ExportOf(0);

    const CliRun same = Run({"params", "diff", file, IpOf(0)});
    EXPECT_EQ(same.status, cli::kExitOk) << same.out << same.err;
    EXPECT_NE(same.out.find(IpOf(0) + "  OK\n"), std::string::npos) << same.out;
    EXPECT_NE(same.out.find("1 device(s): 1 match, 0 differ, 0 failed"), std::string::npos) << same.out;

    const std::vector<FreeParam> free = FreeParams(kTableType);
    ASSERT_FALSE(free.empty());
    const FreeParam& changed = free[free.size() / 2];
    const std::uint16_t before = Modbus(0).HoldingRegister(changed.address);
    ASSERT_NE(before, changed.high);
    Modbus(0).SetHoldingRegister(changed.address, changed.high);

    const CliRun differs = Run({"params", "diff", file, IpOf(0)});
    EXPECT_EQ(differs.status, cli::kExitFailed) << differs.out << differs.err;
    const std::string line = IpOf(0) + "  " + changed.pn + "  ";
    const auto at = differs.out.find(line);
    ASSERT_NE(at, std::string::npos) << differs.out;
    const std::string shown = differs.out.substr(at, differs.out.find('\n', at) - at);
    EXPECT_NE(shown.find("  file: " + std::to_string(before) + "  device: " + std::to_string(changed.high)),
              std::string::npos)
        << shown;
    EXPECT_NE(differs.out.find(IpOf(0) + "  DIFFERS: 1 parameter(s) differ from the file"), std::string::npos)
        << differs.out;

    const CliRun json = Run({"params", "diff", "--json", file, IpOf(0)});
    EXPECT_EQ(json.status, cli::kExitFailed);
    EXPECT_EQ(DifferingPns(json.out)[IpOf(0)], std::set<std::string>{changed.pn}) << json.out;
}

TEST_F(CliFleetTest, AfterARefusedFirstBlockTheDiffNamesExactlyThatBlocksParameters) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const fakes::ModbusRegisterMap raised = RaisedTable(kTableType);
    Modbus(0).SetRegisterMap(raised);
    const std::string file = ExportOf(0);
    const fakes::ModbusRegisterMap factory = fakes::ParamTableRegisterMap(kTableType);
    Modbus(0).SetRegisterMap(factory);

    const params::RegisterBlock block = params::ParamRegisterBlocks(kTableType).front();
    Modbus(0).AddExceptionReply(16, block.start, 2);
    const CliRun imported = Run({"params", "import", "--yes", file, MacOf(0)});
    EXPECT_EQ(imported.status, cli::kExitFailed) << imported.out;
    EXPECT_NE(imported.out.find("refused"), std::string::npos) << imported.out;
    Modbus(0).ClearExceptionReplies();

    std::set<std::string> expected;
    for (const FreeParam& p : FreeParams(kTableType)) {
        const auto a = static_cast<std::size_t>(p.address);
        if (p.address >= block.start && p.address < block.start + block.count &&
            raised.holding_registers[a] != factory.holding_registers[a]) {
            expected.insert(p.pn);
        }
    }
    ASSERT_FALSE(expected.empty());
    const CliRun diff = Run({"params", "diff", "--json", file, MacOf(0)});
    EXPECT_EQ(diff.status, cli::kExitFailed) << diff.out << diff.err;
    EXPECT_EQ(DifferingPns(diff.out)[MacOf(0)], expected) << diff.out;
}

TEST_F(CliFleetTest, AFileOfAnotherTypeIsRefusedForTheDeviceBeforeAnyConnection) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "VOR_K40PN", 4));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::string file = ExportOf(0);
    const int before = Modbus(1).AcceptedConnections();
    const CliRun run = Run({"params", "diff", file, IpOf(0), IpOf(1)});
    EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
    EXPECT_NE(run.out.find(IpOf(0) + "  OK"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find(IpOf(1) + "  FAILED: the file is for a digital I/O module (32 parameters), not for VOR_K40PN"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(Modbus(1).AcceptedConnections(), before);
}

TEST_F(CliFleetTest, DevicesComeFromAFileOrStandardInputEachOnceAndAMalformedLineSendsNothing) {
    for (int n = 0; n < 4; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    const std::string list = "# line 4\n\n" + IpOf(0) + "\n" + MacOf(1) + "\n   # device 2 as found\n" +
                             FindLineOf(found, 2) + "\n{\"ip\":\"" + IpOf(3) + "\"}\n";
    const auto file = dir_.path() / "devices";
    test_support::WriteFile(file, list);

    const CliRun from_file = Run({"params", "show", "--devices-from", file.string(), IpOf(0)});
    EXPECT_EQ(from_file.status, 0) << from_file.out << from_file.err;
    EXPECT_NE(from_file.out.find("4 device(s): 4 OK, 0 failed"), std::string::npos) << from_file.out;
    EXPECT_NE(from_file.err.find(IpOf(0) + ", " + IpOf(0) + ": the same device, served once as " + IpOf(0)),
              std::string::npos)
        << from_file.err;

    env_.read_input = InputOf(list);
    const CliRun from_input = Run({"params", "show", "--json", "--devices-from", "-"});
    env_.read_input = nullptr;
    EXPECT_EQ(from_input.status, 0) << from_input.out << from_input.err;
    EXPECT_NE(from_input.out.find("{\"summary\":{\"devices\":4,\"failed\":0,\"ok\":4}}"), std::string::npos)
        << from_input.out;

    const std::string exported = ExportOf(0);
    struct Case {
        std::string list;
        std::string says;
    };
    const Case cases[] = {
        {IpOf(0) + "\n# fine\n" + IpOf(1) + " please\n", ":3: not a device"},
        {"\n\n\n\n{\"ip\":\"" + IpOf(0) + "\",\"type\":\"" + kType + "\"}\n",
         ":5: a line with type and firmware needs"},
    };
    for (const Case& c : cases) {
        const auto bad = dir_.path() / "bad";
        test_support::WriteFile(bad, c.list);
        for (const bool stdin_list : {false, true}) {
            env_.read_input = InputOf(c.list);
            const std::size_t seen = RequestsSeen();
            const CliRun run =
                Run({"params", "import", "--yes", exported, "--devices-from", stdin_list ? "-" : bad.string()});
            env_.read_input = nullptr;
            EXPECT_EQ(run.status, cli::kExitBadInput) << run.out << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(RequestsSeen(), seen) << "something was sent";
        }
    }
}

// A read of listed devices asks each line at its address, where the read
// itself goes, and searches the group not at all; any other run learns who
// is where from one search of the group.
TEST_F(CliFleetTest, DevicesGivenAsFindLinesAreReadWhereTheyAnswerAndOtherwiseFoundByOneSearch) {
    for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    ASSERT_EQ(found.size(), 3u);
    std::string list;
    for (const std::string& line : found) list += line + "\n";
    const auto file = dir_.path() / "devices";
    test_support::WriteFile(file, list);
    const std::string export_file = ExportOf(0);

    std::size_t searches = SearchesSeen();
    std::size_t asked = AddressedSearchesSeen();
    const CliRun shown = Run({"params", "show", "--devices-from", file.string()});
    EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
    EXPECT_NE(shown.out.find("DI0_filter"), std::string::npos) << shown.out;
    const CliRun diff = Run({"params", "diff", export_file, "--devices-from", file.string()});
    EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
    EXPECT_EQ(SearchesSeen(), searches) << "a read of listed devices searched the group";
    EXPECT_EQ(AddressedSearchesSeen(), asked + 6) << "each line once at its address, in each run";
    asked = AddressedSearchesSeen();
    // The blink reaches each by its MAC: one search.
    const CliRun blink = Run({"blink", "on", "--devices-from", file.string()});
    EXPECT_EQ(blink.status, 0) << blink.out << blink.err;
    // The blinks may reach the devices after the run has ended.
    EXPECT_TRUE(BlinksReach({0, 1, 2}, 1));
    EXPECT_EQ(SearchesSeen(), searches + 1) << "one search per run";
    searches = SearchesSeen();
    for (int n = 0; n < 3; ++n) EXPECT_EQ(discovery_->Device(n).blinks, 1) << n;

    // The ARP check still runs for each of them.
    {
        std::lock_guard lock(arp_mutex_);
        probed_.clear();
    }
    const CliRun again = Run({"params", "show", "--devices-from", file.string()});
    EXPECT_EQ(again.status, 0) << again.out;
    {
        std::lock_guard lock(arp_mutex_);
        for (int n = 0; n < 3; ++n) {
            EXPECT_NE(std::find(probed_.begin(), probed_.end(), *platform::ParseIpv4(IpOf(n))), probed_.end()) << n;
        }
    }
    EXPECT_EQ(SearchesSeen(), searches);
    asked = AddressedSearchesSeen();

    // An address on the command line that a find line of the list names is
    // that device, served once, as its line; an address alone is looked up
    // in one search.
    const CliRun with_ip = Run({"params", "show", "--devices-from", file.string(), IpOf(0)});
    EXPECT_NE(with_ip.out.find("3 device(s): 3 OK"), std::string::npos) << with_ip.out;
    EXPECT_EQ(SearchesSeen(), searches);
    EXPECT_EQ(AddressedSearchesSeen(), asked + 3);
    asked = AddressedSearchesSeen();
    const CliRun by_ip = Run({"params", "show", IpOf(0)});
    EXPECT_EQ(by_ip.status, 0) << by_ip.out;
    EXPECT_EQ(SearchesSeen(), searches + 1);
    EXPECT_EQ(AddressedSearchesSeen(), asked);
}

TEST_F(CliFleetTest, AKnownDeviceTakesNewSettingsAfterOneSearchAndItsChecks) {
    for (int n = 0; n < 2; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, kType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::vector<std::string> found = FindLines();
    const std::size_t searches = SearchesSeen();

    env_.read_input = InputOf(FindLineOf(found, 1) + "\n");
    env_.in_is_terminal = true;
    env_.read_answer = [] { return std::optional<std::string>("y"); };
    // Nothing to answer on when the list came from standard input.
    const CliRun asked = Run({"set-address", "192.0.2.99", "--devices-from", "-"});
    EXPECT_EQ(asked.status, cli::kExitBadInput) << asked.err;
    EXPECT_NE(asked.err.find("--yes"), std::string::npos) << asked.err;

    env_.read_input = InputOf(FindLineOf(found, 1) + "\n");
    const CliRun set = Run({"set-address", "--yes", "192.0.2.99", "--devices-from", "-"});
    env_.read_input = nullptr;
    EXPECT_EQ(set.status, 0) << set.out << set.err;
    EXPECT_EQ(discovery_->Device(1).ip, "192.0.2.99");
    EXPECT_EQ(discovery_->Device(0).ip, IpOf(0));
    // The window's check of the new address ran: a loopback one is refused.
    env_.read_input = InputOf(FindLineOf(found, 0) + "\n");
    const CliRun refused = Run({"set-address", "--yes", "127.0.0.9", "--devices-from", "-"});
    env_.read_input = nullptr;
    EXPECT_EQ(refused.status, cli::kExitFailed);
    EXPECT_NE(refused.out.find("cannot be in the 127.x.x.x range"), std::string::npos) << refused.out;
    // A search for each run that went out; none for the one refused.
    EXPECT_EQ(SearchesSeen(), searches + 2);
}

// A new address keeps the device's own gateway and mask, as it answers them
// now, whatever a list's line says of them; a line whose mask is no netmask
// or whose gateway is no address sends nothing.
TEST_F(CliFleetTest, ANewAddressKeepsTheDevicesOwnGatewayAndMaskWhateverTheLineSays) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::string line = FindLineOf(FindLines(), 0);
    auto edit = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    auto with = [&](const std::string& from, const std::string& to) { return edit(line, from, to); };
    const fake_discovery::FakeDevice before = discovery_->Device(0);

    struct Refused {
        std::string line;
        std::string says;
    };
    const Refused refused[] = {
        {with("\"mask\":\"255.255.255.0\"", "\"mask\":\"255.255.0\""), "the mask is no netmask"},
        {with("\"gateway\":\"192.0.2.254\"", "\"gateway\":\"192.0.2\""), "the gateway is no IPv4 address"},
    };
    for (const Refused& r : refused) {
        const std::size_t requests = discovery_->Requests().size();
        env_.read_input = InputOf(r.line + "\n");
        const CliRun run = Run({"set-address", "--yes", "192.0.2.98", "--devices-from", "-"});
        env_.read_input = nullptr;
        EXPECT_EQ(run.status, cli::kExitBadInput) << run.out << run.err;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        EXPECT_EQ(discovery_->Requests().size(), requests);
    }

    // A line edited by hand (or a device's settings changed since it was
    // written): the device's own ones go out.
    env_.read_input = InputOf(edit(with("\"gateway\":\"192.0.2.254\"", "\"gateway\":\"10.0.0.1\""),
                                   "\"mask\":\"255.255.255.0\"", "\"mask\":\"255.0.0.0\"") +
                              "\n");
    const CliRun set = Run({"set-address", "--yes", "192.0.2.98", "--devices-from", "-"});
    env_.read_input = nullptr;
    EXPECT_EQ(set.status, 0) << set.out << set.err;
    EXPECT_EQ(discovery_->Device(0).ip, "192.0.2.98");
    EXPECT_EQ(discovery_->Device(0).gateway, before.gateway);
    EXPECT_EQ(discovery_->Device(0).mask, before.mask);
    EXPECT_EQ(set.out.find("--gateway"), std::string::npos) << set.out;

    // Into another network: the gateway it keeps lies outside it, and the
    // line says so and how to give another.
    const CliRun moved = Run({"set-address", "--yes", "10.97.0.251", MacOf(0)});
    EXPECT_EQ(moved.status, 0) << moved.out << moved.err;
    EXPECT_NE(moved.out.find("OK (the gateway it keeps, 192.0.2.254, lies outside 10.97.0.0/24; give another with "
                             "--gateway)"),
              std::string::npos)
        << moved.out;
    EXPECT_EQ(discovery_->Device(0).gateway, before.gateway);
    const CliRun back = Run({"set-address", "--yes", "192.0.2.96", MacOf(0)});
    EXPECT_EQ(back.status, 0) << back.out << back.err;

    // Given on the command line, they are the device's new ones.
    const CliRun given =
        Run({"set-address", "--yes", "192.0.2.97", "--gateway", "192.0.2.253", "--mask", "255.255.255.128", MacOf(0)});
    EXPECT_EQ(given.status, 0) << given.out << given.err;
    EXPECT_EQ(discovery_->Device(0).gateway, "192.0.2.253");
    EXPECT_EQ(discovery_->Device(0).mask, "255.255.255.128");
}

// Standard output as it is written, with the moment each piece came.
class LiveStream : public std::streambuf {
public:
    std::string Text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    // Waits until `piece` is in the text; the moment it came.
    std::optional<std::chrono::steady_clock::time_point> WaitFor(const std::string& piece,
                                                                 std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, limit, [&] { return text_.find(piece) != std::string::npos; })) {
            return std::nullopt;
        }
        return std::chrono::steady_clock::now();
    }

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) Append(std::string(1, static_cast<char>(c)));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        Append(std::string(s, static_cast<std::size_t>(n)));
        return n;
    }

private:
    void Append(const std::string& text) {
        std::lock_guard lock(mutex_);
        text_ += text;
        changed_.notify_all();
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
};

TEST_F(CliFleetTest, ADevicesResultIsOnStandardOutputBeforeASlowerDeviceIsDone) {
    for (int n = 0; n < 2; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    // Device 1 answers in small pieces: its table takes seconds, each piece
    // well within the link's time-outs.
    Modbus(1).SetAnswerPieces(4, 25ms);
    LiveStream live;
    std::ostream out(&live);
    live_out_ = &out;
    // Standard error is a terminal: the progress line is drawn there.
    env_.err_is_terminal = true;
    CliRun run;
    std::thread runner([&] { run = Run({"params", "show", "--jobs", "2", IpOf(1), IpOf(0)}); });
    const auto first = live.WaitFor(IpOf(0) + "  OK\n", 60s);
    runner.join();
    live_out_ = nullptr;
    ASSERT_TRUE(first) << live.Text();
    EXPECT_EQ(run.status, 0) << live.Text() << run.err;
    // Device 1 was still being served after device 0's result was out.
    const auto requests = Modbus(1).Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_GT(requests.back().time, *first);
    const std::string text = live.Text();
    EXPECT_LT(text.find(IpOf(0) + "  OK\n"), text.find(IpOf(1) + "  OK\n")) << text;
    EXPECT_LT(text.find(IpOf(1) + "  OK\n"), text.find("2 device(s): 2 OK, 0 failed")) << text;
    EXPECT_NE(run.err.find("devices [###############               ] 1/2"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("] 2/2\n"), std::string::npos) << run.err;
    // Each device's table comes with its result.
    EXPECT_LT(text.find("== " + IpOf(0) + " =="), text.find(IpOf(0) + "  OK\n")) << text;
    EXPECT_GT(text.find("== " + IpOf(1) + " =="), text.find(IpOf(0) + "  OK\n")) << text;
}

}  // namespace
}  // namespace cli_test
