// rigset-cli's firmware upload to eight devices at once, each served by its
// own in.tftpd.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <random>
#include <sstream>

#include "cli/cli.h"
#include "tests/cli/cli_lab.h"
#include "tests/fakes/tftp/scripted_tftp_peer.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

using CliFirmwareTest = CliLab;

TEST_F(CliFirmwareTest, UploadsToEightDevicesAtOnceEachFileWhole) {
    std::vector<std::string> args = {"firmware", "upload", "--yes", "--jobs", "8"};
    std::string bytes(300 * 1024 + 17, '\0');
    std::mt19937 random(51);
    for (char& b : bytes) b = static_cast<char>(random());
    const auto file = dir_.path() / "drive.rbl";
    test_support::WriteFile(file, bytes);
    args.push_back(file.string());
    for (int n = 0; n < 8; ++n) {
        ASSERT_NO_FATAL_FAILURE(AddDevice(n, "VOR_K40PN"));
        ASSERT_NO_FATAL_FAILURE(AddTftpd(n));
        args.push_back(IpOf(n));
    }
    const CliRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("8 device(s): 8 OK, 0 failed"), std::string::npos) << run.out;
    for (int n = 0; n < 8; ++n) EXPECT_EQ(test_support::ReadFile(TftpRoot(n) / "drive.rbl"), bytes) << n;
}

TEST_F(CliFirmwareTest, ADeviceWithoutAServerFailsWithThePagesLine) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "VOR_K40PN"));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "VOR_K40PN"));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(0));
    env_.tftp_timings.ack_wait = std::chrono::milliseconds(300);
    const auto file = dir_.path() / "fw.rbl";
    test_support::WriteFile(file, std::string(5000, 'f'));
    const CliRun run = Run({"firmware", "upload", "--yes", file.string(), IpOf(0), IpOf(1)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(run.out.find(IpOf(0) + "  OK"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(IpOf(1) + "  FAILED: "), std::string::npos) << run.out;
}

TEST_F(CliFirmwareTest, AnInterruptedUploadSaysHowManyBlocksWereSent) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "VOR_K40PN"));
    ASSERT_NO_FATAL_FAILURE(AddDevice(1, "VOR_K40PN"));
    // Device 0 acknowledges six blocks and never the seventh (ACK n is its
    // datagram n + 1); Ctrl+C comes when the seventh arrives (the write
    // request is datagram 1, block n datagram n + 1).
    fakes::TftpScript script;
    for (int sent = 8; sent <= 30; ++sent) script.drop_sent.insert(sent);
    script.before_reply = [this](int received) {
        if (received == 8) interrupt_.request_stop();
    };
    fakes::ScriptedTftpPeer peer;
    bool started = false;
    net_->Devices().Run([&] { started = peer.Start(*platform::ParseIpv4(IpOf(0)), 69, script); });
    ASSERT_TRUE(started);
    const auto file = dir_.path() / "fw.rbl";
    test_support::WriteFile(file, std::string(20 * 512 + 100, 'f'));

    const CliRun run = Run({"firmware", "upload", "--yes", "--jobs", "1", file.string(), IpOf(0), IpOf(1)});
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_NE(
        run.out.find(IpOf(0) + "  FAILED: interrupted after 7 of 21 blocks: the device may hold part of the file"),
        std::string::npos)
        << run.out;
    // The second device never began.
    EXPECT_NE(run.out.find(IpOf(1) + "  FAILED: interrupted, nothing done"), std::string::npos) << run.out;
}

TEST_F(CliFirmwareTest, TheDeviceLogGoesToAFileOrToStandardOutputByteForByte) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "PELIK_RUNAR"));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(0));
    std::filesystem::create_directories(TftpRoot(0) / "log");
    // A log is passed on as the device wrote it, control bytes and all.
    const std::string log = "boot\r\nline two\r\n\x1b[1mbold\x1b[0m\xff" + std::string(1, '\0') + "end";
    test_support::WriteFile(TftpRoot(0) / "log" / "sys.log", log);

    const auto file = dir_.path() / "device.log";
    const CliRun to_file = Run({"firmware", "log", file.string(), IpOf(0)});
    ASSERT_EQ(to_file.status, 0) << to_file.out << to_file.err;
    EXPECT_EQ(test_support::ReadFile(file), log);

    // Alone on standard output (as "> file" takes it); the device's line
    // and the summary on standard error.
    const CliRun to_out = Run({"firmware", "log", IpOf(0)});
    ASSERT_EQ(to_out.status, 0) << to_out.out << to_out.err;
    EXPECT_EQ(to_out.out, log);
    EXPECT_NE(to_out.err.find(IpOf(0) + "  OK"), std::string::npos) << to_out.err;
    EXPECT_NE(to_out.err.find("1 device(s): 1 OK, 0 failed"), std::string::npos) << to_out.err;
}

TEST_F(CliFirmwareTest, TheLogsOfSeveralDevicesStandUnderHeadersOrInJsonObjects) {
    const std::vector<std::string> logs = {"first device\r\n", "second \x1b[2J device\r\n"};
    for (int n = 0; n < 2; ++n) {
        ASSERT_NO_FATAL_FAILURE(AddDevice(n, "PELIK_RUNAR"));
        ASSERT_NO_FATAL_FAILURE(AddTftpd(n));
        std::filesystem::create_directories(TftpRoot(n) / "log");
        test_support::WriteFile(TftpRoot(n) / "log" / "sys.log", logs[static_cast<std::size_t>(n)]);
    }
    const CliRun text = Run({"firmware", "log", IpOf(0), IpOf(1)});
    ASSERT_EQ(text.status, 0) << text.out << text.err;
    EXPECT_NE(text.out.find("== " + IpOf(0) + " ==\n" + logs[0]), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("== " + IpOf(1) + " ==\n" + logs[1]), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2 device(s): 2 OK, 0 failed"), std::string::npos) << text.out;

    for (const std::vector<std::string>& devices : {std::vector<std::string>{IpOf(1)}, {IpOf(0), IpOf(1)}}) {
        std::vector<std::string> args = {"firmware", "log", "--json"};
        args.insert(args.end(), devices.begin(), devices.end());
        const CliRun json = Run(args);
        ASSERT_EQ(json.status, 0) << json.out << json.err;
        std::istringstream lines(json.out);
        std::size_t objects = 0;
        for (std::string line; std::getline(lines, line);) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
            const QJsonObject object = document.object();
            if (object.contains("summary")) continue;
            ++objects;
            const std::string device = object.value("device").toString().toStdString();
            const std::size_t n = device == IpOf(0) ? 0 : 1;
            EXPECT_EQ(device, IpOf(static_cast<int>(n)));
            EXPECT_EQ(object.value("result").toString(), QStringLiteral("OK"));
            EXPECT_EQ(object.value("log").toString().toStdString(), logs[n]);
        }
        EXPECT_EQ(objects, devices.size()) << json.out;
    }
}

}  // namespace
}  // namespace cli_test
