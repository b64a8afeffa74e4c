// The firmware transfers against Debian's in.tftpd (tftpd-hpa), which runs
// in the "devices" namespace of a veth pair that the test makes; the client
// runs in the "host" namespace.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "device/tftp/firmware_transfer.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/fakes/tftp/tftpd_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace device::tftp;

class ServerCapture : public TransferReport {
public:
    void ClearBox() override { box.clear(); }
    void Box(std::string_view text) override { box += text; }
    void Console(std::string_view) override {}
    std::string box;
};

std::string FilePattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 13 + i / 512) & 0xff);
    return s;
}

class TftpdTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        RIGSET_NETNS_REQUIRE(net_, error);
        std::filesystem::create_directories(root_.path() / "log");
        tftpd_ = fakes::TftpdProcess::Start(net_->Devices(), "192.0.2.2", root_.path(), &error);
        ASSERT_TRUE(tftpd_) << error;
    }

    TransferSetup Setup(TransferKind kind) {
        TransferSetup s;
        s.kind = kind;
        s.device_ipv4 = {192, 0, 2, 2};
        hostnet::AdapterRecord adapter;
        adapter.address_count = 1;
        adapter.addresses[0] = net_->HostAddress();
        s.adapter = adapter;
        s.state_dir = state_.path();
        return s;
    }

    TransferOutcome Run(const TransferSetup& setup, ServerCapture& report) {
        TransferOutcome outcome;
        platform::StopSource stop;
        EXPECT_TRUE(net_->Host().Run([&] { outcome = RunTransfer(setup, report, stop.get_token()); }));
        return outcome;
    }

    test_support::TempDir root_;
    test_support::TempDir state_;
    test_support::TempDir files_;
    std::unique_ptr<netns_fixture::VethPair> net_;
    std::unique_ptr<fakes::TftpdProcess> tftpd_;
};

TEST_F(TftpdTest, UploadsArriveByteExact) {
    for (std::size_t size : {0u, 1u, 511u, 512u, 513u, 1024u, 100000u}) {
        SCOPED_TRACE(size);
        const std::string name = "fw_" + std::to_string(size) + ".rbl";
        const std::string content = FilePattern(size);
        test_support::WriteFile(files_.path() / name, content);
        TransferSetup setup = Setup(TransferKind::kUpload);
        setup.firmware_path = files_.path() / name;
        ServerCapture report;
        ASSERT_EQ(Run(setup, report).result, Result::kDone) << report.box;
        EXPECT_NE(report.box.find("client IP:192.0.2.1\r\nserver IP:192.0.2.2\r\n"), std::string::npos);
        EXPECT_NE(report.box.find("Send file end.\r\n"), std::string::npos);
        EXPECT_EQ(test_support::ReadFile(root_.path() / name), content);
    }
    const std::string tp = test_support::ReadFile(state_.path() / "tp.log");
    EXPECT_NE(tp.find("INFO: upload fw_0.rbl, mode: octet, size: 0.0 kB"), std::string::npos);
    EXPECT_NE(tp.find("INFO: upload fw_100000.rbl, mode: octet, size: 97.7 kB"), std::string::npos);
    EXPECT_EQ(tp.find("ERROR"), std::string::npos);
}

TEST_F(TftpdTest, LogReadsOfWholeAndPartBlocks) {
    for (std::size_t size : {1024u, 1300u}) {
        SCOPED_TRACE(size);
        const std::string content = FilePattern(size);
        test_support::WriteFile(root_.path() / "log" / "sys.log", content);
        ServerCapture report;
        const TransferOutcome outcome = Run(Setup(TransferKind::kLog), report);
        ASSERT_EQ(outcome.result, Result::kDone) << report.box;
        EXPECT_EQ(outcome.log_file, state_.path() / "sys.log");
        EXPECT_EQ(test_support::ReadFile(state_.path() / "sys.log"), content);
        EXPECT_NE(report.box.find("****日志获取完成****"), std::string::npos) << report.box;
    }
}

TEST_F(TftpdTest, MissingLogEndsAtOnceWithTheServersError) {
    test_support::WriteFile(state_.path() / "sys.log", "kept\n");
    ServerCapture report;
    const auto started = std::chrono::steady_clock::now();
    const TransferOutcome outcome = Run(Setup(TransferKind::kLog), report);
    EXPECT_EQ(outcome.result, Result::kFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_NE(report.box.find("Error from server: 1 "), std::string::npos) << report.box;
    EXPECT_NE(report.box.find("****日志获取失败****"), std::string::npos);
    EXPECT_EQ(test_support::ReadFile(state_.path() / "sys.log"), "kept\n");
}

}  // namespace
