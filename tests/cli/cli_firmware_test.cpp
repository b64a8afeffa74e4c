// rigset-cli's firmware upload to eight devices at once, each served by its
// own in.tftpd.

#include <gtest/gtest.h>

#include <random>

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
    // Device 0 takes six blocks; Ctrl+C comes while it holds back the ACK of
    // the seventh (the write request is datagram 1, block n datagram n + 1).
    fakes::TftpScript script;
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

TEST_F(CliFirmwareTest, TheDeviceLogGoesToAFileOrToStandardOutput) {
    ASSERT_NO_FATAL_FAILURE(AddDevice(0, "PELIK_RUNAR"));
    ASSERT_NO_FATAL_FAILURE(AddTftpd(0));
    std::filesystem::create_directories(TftpRoot(0) / "log");
    const std::string log = "boot\r\nline two\r\n";
    test_support::WriteFile(TftpRoot(0) / "log" / "sys.log", log);

    const auto file = dir_.path() / "device.log";
    const CliRun to_file = Run({"firmware", "log", file.string(), IpOf(0)});
    ASSERT_EQ(to_file.status, 0) << to_file.out << to_file.err;
    EXPECT_EQ(test_support::ReadFile(file), log);

    const CliRun to_out = Run({"firmware", "log", IpOf(0)});
    ASSERT_EQ(to_out.status, 0) << to_out.out << to_out.err;
    EXPECT_EQ(to_out.out.substr(0, log.size()), log);
}

}  // namespace
}  // namespace cli_test
