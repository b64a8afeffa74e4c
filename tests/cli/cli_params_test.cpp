// rigset-cli's parameter commands against fake Modbus devices: an export
// imported into a second device of the family, a block the device refuses,
// and a device lost in the middle of a run of five.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "cli/cli.h"
#include "params/transfer/param_registers.h"
#include "params/transfer/param_values.h"
#include "params/param_table_model.h"
#include "platform/arp_packet.h"
#include "tests/cli/cli_lab.h"
#include "tests/fakes/modbus/param_table_map.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

constexpr int kTableType = 1;  // the 16/16 digital I/O modules
constexpr const char* kType = "TALOS_GRA_ONE";

// The type's table with every writable parameter moved off its first value:
// free numbers to their maximum, options to the second one.
fakes::ModbusRegisterMap VariedTable(int tableType) {
    fakes::ModbusRegisterMap map = fakes::ParamTableRegisterMap(tableType);
    ParamTableModel model;
    model.SetModelMode(1);
    model.SetTableType(tableType);
    model.FillRows();
    for (unsigned r = 0; r < model.GetRowCount(); ++r) {
        const int row = static_cast<int>(r);
        if (model.GetRowAccessText(row, SetValue) != params::kWritable) continue;
        const auto pn = static_cast<std::size_t>(*params::ParseWholeNumber(model.GetParamCell(r, PN)));
        const std::string kind = model.GetRowKindText(row, SetValue);
        if (kind == params::kEditStyle) {
            if (const auto high = params::ParseWholeNumber(model.GetParamCell(r, MaxValue))) {
                if (params::FitsRegister(tableType, *high))
                    map.holding_registers[pn] = static_cast<std::uint16_t>(*high);
            }
        } else if (model.KindOptionCount(kind) >= 2) {
            map.holding_registers[pn] = 1;
        }
    }
    return map;
}

std::string ExportFile(const std::filesystem::path& dir, int n) {
    std::string name = MacOf(n);
    for (char& ch : name) ch = ch == ':' ? '-' : ch;
    return (dir / (name + "." + kType)).string();
}

class CliParamsTest : public CliLab {
protected:
    // Device 0's export of a varied table, the device back at its factory
    // values: an import then writes every block.
    std::string VariedExport() {
        const auto out = dir_.path() / "out";
        std::filesystem::create_directories(out);
        Modbus(0).SetRegisterMap(VariedTable(kTableType));
        EXPECT_EQ(Run({"params", "export", "--out", out.string(), MacOf(0)}).status, 0);
        Modbus(0).SetRegisterMap(fakes::ParamTableRegisterMap(kTableType));
        return ExportFile(out, 0);
    }
};

TEST_F(CliParamsTest, AnExportImportsIntoASecondDeviceOfTheFamilyAndExportsTheSameBytes) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const fakes::ModbusRegisterMap varied = VariedTable(kTableType);
    Modbus(0).SetRegisterMap(varied);
    ASSERT_NE(varied.holding_registers, Modbus(1).Registers().holding_registers);

    const auto first = dir_.path() / "first";
    const auto second = dir_.path() / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    const CliRun exported = Run({"params", "export", "--out", first.string(), MacOf(0)});
    ASSERT_EQ(exported.status, 0) << exported.out << exported.err;
    const std::string file = ExportFile(first, 0);
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << exported.out;

    const CliRun imported = Run({"params", "import", "--yes", "--save", file, IpOf(1)});
    ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
    for (const params::RegisterBlock& block : params::ParamRegisterBlocks(kTableType)) {
        for (int a = block.start; a < block.start + block.count; ++a) {
            EXPECT_EQ(Modbus(1).HoldingRegister(a), varied.holding_registers[static_cast<std::size_t>(a)])
                << "register " << a;
        }
    }
    // Upload & Save: the device kept what was written.
    EXPECT_EQ(Modbus(1).SavedHoldingRegisters()[10], varied.holding_registers[10]);

    const CliRun again = Run({"params", "export", "--out", second.string(), MacOf(1)});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(test_support::ReadFile(ExportFile(second, 1)), test_support::ReadFile(file));
}

TEST_F(CliParamsTest, AnExportMakesItsMissingFolderWithItsParents) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const auto out = dir_.path() / "made" / "params";
    const CliRun run = Run({"params", "export", "--out", out.string(), MacOf(0)});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(ExportFile(out, 0))) << run.out;
}

TEST_F(CliParamsTest, ARefusedBlockIsNamedByItsParametersAndNothingIsSaved) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    Modbus(0).SetRegisterMap(VariedTable(kTableType));
    const auto out = dir_.path() / "out";
    std::filesystem::create_directories(out);
    ASSERT_EQ(Run({"params", "export", "--out", out.string(), MacOf(0)}).status, 0);
    Modbus(0).SetRegisterMap(fakes::ParamTableRegisterMap(kTableType));

    const params::RegisterBlock block = params::ParamRegisterBlocks(kTableType).front();
    Modbus(0).AddExceptionReply(16, block.start, 2);
    Modbus(0).ClearRequests();
    const CliRun run = Run({"params", "import", "--yes", "--save", ExportFile(out, 0), MacOf(0)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(run.out.find("FAILED: The device refused parameters "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("; they were not written."), std::string::npos) << run.out;
    for (const fakes::ModbusRequest& r : Modbus(0).Requests()) {
        const bool save = (r.function == 6 || r.function == 16) && r.address == params::kCommandRegister &&
                          !r.values.empty() && r.values.front() == params::kCommandSave;
        EXPECT_FALSE(save) << "a save after a refusal";
    }
}

TEST_F(CliParamsTest, ADeviceLostInTheMiddleOfFiveFailsAloneAndTheRunSaysSo) {
    for (int n = 0; n < 5; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    // Device 2 drops its connection at its second request and is gone; device
    // 3 goes silent and is ended by its time limit.
    Modbus(2).DropConnectionAtRequest(2);
    Modbus(2).RefuseConnections();
    const auto out = dir_.path() / "out";
    std::filesystem::create_directories(out);
    const CliRun run = Run({"params", "export", "--jobs", "5", "--out", out.string(), "--all", "--type", "TALOS_GRA"});
    EXPECT_EQ(run.status, cli::kExitFailed) << run.err;
    EXPECT_NE(run.out.find("5 device(s): 4 OK, 1 failed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(MacOf(2) + "  FAILED: Device connection error."), std::string::npos) << run.out;
    for (int n = 0; n < 5; ++n) EXPECT_EQ(std::filesystem::exists(ExportFile(out, n)), n != 2) << n;
}

TEST_F(CliParamsTest, ASlowDeviceIsServedWithinTheReplyTimeoutAndEachFailureSaysWhatHappened) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const params::RegisterBlock block = params::ParamRegisterBlocks(kTableType).front();
    const std::string registers = std::to_string(block.start) + "–" + std::to_string(block.start + block.count - 1);
    // Each answer 800 ms late: past the default 500 ms, within 3 s.
    Modbus(0).SetReplyDelay(std::chrono::milliseconds(800));
    const CliRun late = Run({"params", "show", MacOf(0)});
    EXPECT_EQ(late.status, cli::kExitFailed);
    EXPECT_NE(late.out.find(MacOf(0) + "  FAILED: no reply within 500 ms to the request for registers "),
              std::string::npos)
        << late.out;
    const CliRun waited = Run({"params", "show", "--reply-timeout", "3000", MacOf(0)});
    EXPECT_EQ(waited.status, 0) << waited.out << waited.err;
    Modbus(0).SetReplyDelay(std::chrono::milliseconds(0));

    // The connection dropped at the first block's read (the probe is the
    // first request).
    Modbus(0).DropConnectionAtRequest(2);
    const CliRun dropped = Run({"params", "show", MacOf(0)});
    EXPECT_EQ(dropped.status, cli::kExitFailed);
    EXPECT_NE(dropped.out.find(MacOf(0) + "  FAILED: the connection dropped during the request for registers " +
                               registers + " ("),
              std::string::npos)
        << dropped.out;

    Modbus(0).AddExceptionReply(3, block.start, 2);
    for (const Language l : {Language::English, Language::Chinese}) {
        const CliRun refused = Run({"params", "show", "--language", l == Language::English ? "en" : "zh", MacOf(0)});
        EXPECT_EQ(refused.status, cli::kExitFailed);
        const std::string says =
            l == Language::English ? "the device refused the request for registers " + registers + " (exception code 2)"
                                   : "设备拒绝了寄存器 " + registers + " 的请求（异常码 2）";
        EXPECT_NE(refused.out.find(says), std::string::npos) << refused.out;
    }
}

TEST_F(CliParamsTest, AFailedConnectionOrRebootNamesItsReasonAfterTheWindowsText) {
    for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    // Device 0 answers the search but runs no Modbus server: its connection
    // is refused. Device 1 drops every connection request to its Modbus port
    // (a firewall of its own): its connection times out. Device 2 refuses
    // the reboot's command.
    Modbus(0).RefuseConnections();
    const platform::NetNamespace& devices = net_->Devices();
    ASSERT_EQ(devices.RunProgram({"nft", "add", "table", "ip", "closed"}), 0);
    ASSERT_EQ(
        devices.RunProgram({"nft", "add", "chain", "ip", "closed", "in", "{ type filter hook input priority 0 ; }"}),
        0);
    ASSERT_EQ(devices.RunProgram({"nft", "add", "rule", "ip", "closed", "in", "ip", "daddr", IpOf(1), "tcp", "dport",
                                  std::to_string(Modbus(1).Port()), "drop"}),
              0);
    Modbus(2).AddExceptionReply(16, params::kCommandRegister, 4);

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> endings;  // of the lines of devices 0, 1 and 2
    };
    const std::vector<Case> cases = {
        {{"params", "show", MacOf(0), MacOf(1), MacOf(2)},
         {"FAILED: Device connection error. (Connection refused)",
          "FAILED: Device connection error. (Connection timed out)", ""}},
        {{"reboot", "--yes", MacOf(0), MacOf(1), MacOf(2)},
         {"FAILED: Device connection error. (Connection refused)",
          "FAILED: Device connection error. (Connection timed out)",
          "FAILED: Device connection error. (exception code 4)"}},
        {{"reboot", "--yes", "--language", "zh", MacOf(0), MacOf(1), MacOf(2)},
         {"FAILED: 设备连接异常（Connection refused）", "FAILED: 设备连接异常（Connection timed out）",
          "FAILED: 设备连接异常（异常码 4）"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 5 ? " zh" : ""));
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.status, cli::kExitFailed) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        for (int n = 0; n < 3; ++n) {
            if (c.endings[static_cast<std::size_t>(n)].empty()) continue;
            const bool named = std::ranges::any_of(lines, [&](const std::string& line) {
                return line == MacOf(n) + "  " + c.endings[static_cast<std::size_t>(n)];
            });
            EXPECT_TRUE(named) << n << "\n" << run.out;
        }
    }
    EXPECT_EQ(Modbus(1).AcceptedConnections(), 0);
}

TEST_F(CliParamsTest, AHangingDeviceEndsAtItsTimeLimitWhileTheOthersFinish) {
    for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    // Answers trickle in a byte at a time: the short probe still arrives
    // within the link's time-outs, a block takes seconds, and only the time
    // limit ends the device's read.
    Modbus(1).SetAnswerPieces(1, std::chrono::milliseconds(20));
    const CliRun run = Run({"params", "show", "--timeout", "1", MacOf(0), MacOf(1), MacOf(2)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(run.out.find(MacOf(1) + "  FAILED: time limit reached"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("3 device(s): 2 OK, 1 failed"), std::string::npos) << run.out;
}

TEST_F(CliParamsTest, AnInterruptLetsTheRunningUploadEndWholeAndStartsNoOther) {
    for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(AddDevice(n, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const auto out = dir_.path() / "out";
    std::filesystem::create_directories(out);
    Modbus(0).SetRegisterMap(VariedTable(kTableType));
    ASSERT_EQ(Run({"params", "export", "--out", out.string(), MacOf(0)}).status, 0);
    Modbus(0).SetRegisterMap(fakes::ParamTableRegisterMap(kTableType));
    for (int n = 0; n < 3; ++n) Modbus(n).ClearRequests();
    // Ctrl+C arrives with the first block written to the first device.
    Modbus(0).SetObserver([this](const fakes::ModbusRequest& r) {
        if (r.function == 16) interrupt_.request_stop();
    });
    const CliRun run =
        Run({"params", "import", "--yes", "--jobs", "1", ExportFile(out, 0), MacOf(0), MacOf(1), MacOf(2)});
    Modbus(0).SetObserver(nullptr);
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(run.out.find(MacOf(0) + "  OK"), std::string::npos) << run.out;
    EXPECT_EQ(Modbus(0).HoldingRegister(10), VariedTable(kTableType).holding_registers[10]);
    for (int n = 1; n < 3; ++n) {
        EXPECT_NE(run.out.find(MacOf(n) + "  FAILED: interrupted, nothing done"), std::string::npos) << run.out;
        for (const fakes::ModbusRequest& r : Modbus(n).Requests()) EXPECT_NE(r.function, 16) << n;
    }
}

TEST_F(CliParamsTest, AnImportInterruptedDuringItsReadBackFailsAndSaysTheValuesWereWritten) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::string file = VariedExport();
    // Ctrl+C with the first read after the writes.
    std::atomic<bool> written{false};
    Modbus(0).SetObserver([this, &written](const fakes::ModbusRequest& r) {
        if (r.function == 16) {
            written = true;
        } else if (written) {
            interrupt_.request_stop();
        }
    });
    const CliRun run = Run({"params", "import", "--yes", file, MacOf(0)});
    Modbus(0).SetObserver(nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(run.status, cli::kExitFailed) << run.out << run.err;
    EXPECT_NE(run.out.find(MacOf(0) + "  OK (interrupted after the values were written"), std::string::npos) << run.out;
}

TEST_F(CliParamsTest, AnInterruptedUploadThatFailedSaysHowManyBlocksWereWritten) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const std::string file = VariedExport();
    // Ctrl+C with the first block written; the device refuses the second.
    const auto blocks = params::ParamRegisterBlocks(kTableType);
    ASSERT_EQ(blocks.size(), 2u);
    Modbus(0).AddExceptionReply(16, blocks[1].start, 2);
    Modbus(0).SetObserver([this](const fakes::ModbusRequest& r) {
        if (r.function == 16) interrupt_.request_stop();
    });
    const CliRun run = Run({"params", "import", "--yes", file, MacOf(0)});
    Modbus(0).SetObserver(nullptr);
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(run.out.find(MacOf(0) + "  FAILED: interrupted after 1 of 2 blocks were written: The device refused"),
              std::string::npos)
        << run.out;
}

TEST_F(CliParamsTest, AFileOfAnotherDeviceTypeIsRefusedBeforeAnyConnection) {
    constexpr int kMotorTable = 4;  // VOR_K
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "VOR_K40PN", kMotorTable));
    ASSERT_NO_FATAL_FAILURE(AddDevice(2, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    // Each family's file as its export wrote it.
    const auto out = dir_.path() / "out";
    std::filesystem::create_directories(out);
    ASSERT_EQ(Run({"params", "export", "--out", out.string(), MacOf(1), MacOf(2)}).status, 0);
    std::string motor_name = MacOf(1);
    for (char& ch : motor_name) ch = ch == ':' ? '-' : ch;
    const auto motor_file = out / (motor_name + ".VOR_K40PN");
    const std::string io_file = ExportFile(out, 2);
    const int motor_connections = Modbus(1).AcceptedConnections();

    // A motor drive's file into an I/O module, beside a motor drive it fits.
    const CliRun motor = Run({"params", "import", "--yes", motor_file.string(), MacOf(0), MacOf(1)});
    EXPECT_EQ(motor.status, cli::kExitFailed);
    EXPECT_NE(motor.out.find(MacOf(0) + "  FAILED: the file is for a motor drive ("), std::string::npos) << motor.out;
    EXPECT_NE(motor.out.find("not for TALOS_GRA_ONE, a digital I/O module ("), std::string::npos) << motor.out;
    EXPECT_NE(motor.out.find(MacOf(1) + "  OK"), std::string::npos) << motor.out;
    EXPECT_EQ(Modbus(0).AcceptedConnections(), 0);

    // And the reverse.
    const CliRun io = Run({"params", "import", "--yes", io_file, MacOf(1), MacOf(2)});
    EXPECT_EQ(io.status, cli::kExitFailed);
    EXPECT_NE(io.out.find(MacOf(1) + "  FAILED: the file is for a digital I/O module"), std::string::npos) << io.out;
    EXPECT_NE(io.out.find("not for VOR_K40PN, a motor drive ("), std::string::npos) << io.out;
    EXPECT_NE(io.out.find(MacOf(2) + "  OK"), std::string::npos) << io.out;
    EXPECT_EQ(Modbus(1).AcceptedConnections(), motor_connections + 1);  // the first import's only
    EXPECT_EQ(Modbus(0).AcceptedConnections(), 0);
}

TEST_F(CliParamsTest, ADeviceNamedThreeWaysIsServedOnce) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, kType, kTableType));
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());
    const auto out = dir_.path() / "out";
    std::filesystem::create_directories(out);
    ASSERT_EQ(Run({"params", "export", "--out", out.string(), MacOf(1)}).status, 0);
    const int connections = Modbus(0).AcceptedConnections();
    Modbus(0).ClearRequests();

    std::string upper = MacOf(0);
    for (char& ch : upper) ch = ch == ':' ? '-' : ch;
    const CliRun run = Run({"params", "import", "--yes", "--save", ExportFile(out, 1), IpOf(0), IpOf(0), upper});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("1 device(s): 1 OK, 0 failed"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(IpOf(0) + ", " + IpOf(0) + ", " + upper + ": the same device, served once"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Modbus(0).AcceptedConnections() - connections, 1);
    std::size_t block_writes = 0;
    std::size_t saves = 0;
    for (const fakes::ModbusRequest& r : Modbus(0).Requests()) {
        if (r.function == 16 && r.address != params::kCommandRegister) ++block_writes;
        const bool save = (r.function == 6 || r.function == 16) && r.address == params::kCommandRegister &&
                          !r.values.empty() && r.values.front() == params::kCommandSave;
        if (save) ++saves;
    }
    EXPECT_EQ(block_writes, params::ParamRegisterBlocks(kTableType).size());
    EXPECT_EQ(saves, 1u);
}

TEST_F(CliParamsTest, ADeviceInAnotherNetworkGetsASecondaryAddressOnlyWithYes) {
    // 172.31.100.20 on the devices' link, outside the adapter's network.
    fake_discovery::FakeDevice d;
    d.mac = MacOf(7);
    d.ip = "172.31.100.20";
    d.device_type = kType;
    d.usn = "uuid:other";
    discovery_->AddDevice(d);
    std::string error;
    ASSERT_TRUE(net_->AddDeviceAddress(d.ip + "/24", &error)) << error;
    fakes::FakeModbusDevice device(fakes::ParamTableRegisterMap(kTableType));
    {
        platform::NetNamespace::Scope in_devices(net_->Devices());
        ASSERT_TRUE(device.Start(d.ip, 50002)) << device.ErrorText();
    }
    ASSERT_NO_FATAL_FAILURE(StartDiscovery());

    const CliRun refused = Run({"params", "show", MacOf(7)});
    EXPECT_EQ(refused.status, cli::kExitFailed);
    EXPECT_NE(refused.out.find("secondary IP address"), std::string::npos) << refused.out;
    EXPECT_EQ(device.AcceptedConnections(), 0);

    const CliRun shown = Run({"params", "show", "--yes", MacOf(7)});
    EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
    EXPECT_NE(shown.out.find("DI0_filter"), std::string::npos) << shown.out;
    // The adapter's own host number was free in that network.
    EXPECT_NE(std::find(probed_.begin(), probed_.end(), *platform::ParseIpv4("172.31.100.1")), probed_.end());
}

}  // namespace
}  // namespace cli_test
