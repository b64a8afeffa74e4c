// The firmware transfers against Debian's in.tftpd (tftpd-hpa), which runs
// in the "devices" namespace of a veth pair that the test makes; the client
// runs in the "host" namespace.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "device/tftp/firmware_transfer.h"
#include "tests/fakes/firewalld/real_firewalld.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/fakes/tftp/scripted_tftp_peer.h"
#include "tests/fakes/tftp/tftpd_process.h"
#include "rigset_test_paths.h"
#include "tests/support/qt_app.h"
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

    // An upload of a 2000-byte file, waiting `ack_wait` for its first
    // answer, and a read of a 1300-byte log, waiting `data_wait` for each
    // block (its acknowledgement sent again after `ack_resend`).
    std::array<TransferSetup, 2> UploadAndLogRead(std::chrono::milliseconds ack_wait,
                                                  std::chrono::milliseconds data_wait,
                                                  std::optional<std::chrono::milliseconds> ack_resend = {}) {
        test_support::WriteFile(root_.path() / "log" / "sys.log", FilePattern(1300));
        TransferSetup upload = Upload("fw.rbl", FilePattern(2000), ack_wait);
        TransferSetup log = Setup(TransferKind::kLog);
        log.timings.data_wait = data_wait;
        if (ack_resend) log.timings.ack_resend = *ack_resend;
        return {upload, log};
    }

    // An upload of `content` as the file `name`, waiting `ack_wait` (where
    // given) for the device's first answer.
    TransferSetup Upload(const std::string& name, const std::string& content,
                         std::optional<std::chrono::milliseconds> ack_wait = {}) {
        test_support::WriteFile(files_.path() / name, content);
        TransferSetup upload = Setup(TransferKind::kUpload);
        upload.firmware_path = files_.path() / name;
        if (ack_wait) upload.timings.ack_wait = *ack_wait;
        return upload;
    }

    TransferOutcome Run(const TransferSetup& setup, ServerCapture& report) {
        TransferOutcome outcome;
        platform::StopSource stop;
        EXPECT_TRUE(net_->Host().Run([&] { outcome = RunTransfer(setup, report, stop.get_token()); }));
        return outcome;
    }

    // An upload whose answers come from a new port fails behind a firewall
    // that did not allow rigset, and names the command that would.
    void ExpectUploadRefusedNaming(const std::string& allow_command) {
        ServerCapture refused;
        EXPECT_EQ(Run(Upload("refused.rbl", FilePattern(700), std::chrono::milliseconds(1000)), refused).result,
                  Result::kFailed)
            << refused.box;
        EXPECT_NE(refused.box.find(allow_command), std::string::npos) << refused.box;
    }

    // Once rigset is allowed, an upload and a log read both arrive whole.
    void ExpectUploadAndLogReadPass() {
        ServerCapture allowed;
        ASSERT_EQ(Run(Upload("allowed.rbl", FilePattern(3000)), allowed).result, Result::kDone) << allowed.box;
        EXPECT_EQ(test_support::ReadFile(root_.path() / "allowed.rbl"), FilePattern(3000));
        test_support::WriteFile(root_.path() / "log" / "sys.log", FilePattern(1500));
        ServerCapture log;
        ASSERT_EQ(Run(Setup(TransferKind::kLog), log).result, Result::kDone) << log.box;
        EXPECT_EQ(test_support::ReadFile(state_.path() / "sys.log"), FilePattern(1500));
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
        ServerCapture report;
        ASSERT_EQ(Run(Upload(name, content), report).result, Result::kDone) << report.box;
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

// A host behind a firewall that drops what it did not ask for (input policy
// drop, answers of tracked connections accepted): in.tftpd answers from a
// new port, which no connection tracking relates to the request. Allowed as
// the guide says (the discovery port and the transfers' own ports), uploads
// and log reads pass; without the allowance, the first answer never comes.
TEST_F(TftpdTest, TransfersPassAFirewallThatAllowsRigsetAsTheGuideSays) {
    const std::string drop_rest =
        "table inet host {\n"
        "  chain input {\n"
        "    type filter hook input priority 0; policy drop;\n"
        "    ct state established,related accept\n"
        "    iif lo accept\n"
        "  }\n"
        "}\n";
    test_support::WriteFile(files_.path() / "host.nft", drop_rest);
    ASSERT_EQ(net_->Host().RunProgram({"nft", "-f", (files_.path() / "host.nft").string()}), 0);
    TransferSetup setup = Upload("fw.rbl", FilePattern(2000), std::chrono::milliseconds(500));
    ServerCapture dropped;
    EXPECT_EQ(Run(setup, dropped).result, Result::kFailed) << dropped.box;
    EXPECT_NE(dropped.box.find("Could not receive from server."), std::string::npos) << dropped.box;
    // The likely cause is named in the page's language (Chinese until set).
    EXPECT_NE(dropped.box.find("ufw allow rigset"), std::string::npos) << dropped.box;
    TransferSetup log_setup = Setup(TransferKind::kLog);
    log_setup.timings.data_wait = std::chrono::milliseconds(500);
    log_setup.timings.ack_resend = std::chrono::milliseconds(200);
    test_support::WriteFile(root_.path() / "log" / "sys.log", FilePattern(1300));
    ServerCapture log_dropped;
    EXPECT_EQ(Run(log_setup, log_dropped).result, Result::kFailed) << log_dropped.box;
    EXPECT_NE(log_dropped.box.find("ufw allow rigset"), std::string::npos) << log_dropped.box;

    // A device whose server answers from port 69 is answered as the request's
    // own connection: it passes with or without the allowance.
    std::string error;
    ASSERT_TRUE(net_->AddDeviceAddress("192.0.2.3/24", &error)) << error;
    fakes::ScriptedTftpPeer port69;
    fakes::TftpScript script;
    script.answer_from_listener = true;
    bool started = false;
    ASSERT_TRUE(net_->Devices().Run([&] { started = port69.Start(platform::MakeIpv4(192, 0, 2, 3), 69, script); }));
    ASSERT_TRUE(started);
    TransferSetup to_port69 = setup;
    to_port69.device_ipv4 = {192, 0, 2, 3};
    ServerCapture from_port69;
    ASSERT_EQ(Run(to_port69, from_port69).result, Result::kDone) << from_port69.box;
    EXPECT_EQ(port69.Written(), FilePattern(2000));

    // The guide's rule for a plain nftables set-up.
    test_support::WriteFile(files_.path() / "rigset.nft",
                            "table inet host {\n"
                            "  chain input {\n"
                            "    udp dport { 1901, 1902-1965 } accept\n"
                            "  }\n"
                            "}\n");
    ASSERT_EQ(net_->Host().RunProgram({"nft", "-f", (files_.path() / "rigset.nft").string()}), 0);
    ServerCapture allowed;
    test_support::WriteFile(files_.path() / "fw2.rbl", FilePattern(2000));
    setup.firmware_path = files_.path() / "fw2.rbl";
    ASSERT_EQ(Run(setup, allowed).result, Result::kDone) << allowed.box;
    EXPECT_EQ(test_support::ReadFile(root_.path() / "fw2.rbl"), FilePattern(2000));
    ServerCapture log;
    ASSERT_EQ(Run(Setup(TransferKind::kLog), log).result, Result::kDone) << log.box;
    EXPECT_EQ(test_support::ReadFile(state_.path() / "sys.log"), FilePattern(1300));
}

// A datagram the kernel refuses to send (here an output rule of the host's
// firewall that drops everything but requests to port 69, which the sender
// sees as EPERM) ends the transfer at once, its error named; it is no
// missing answer of the device.
TEST_F(TftpdTest, ASendTheKernelRefusesEndsTheTransferNamingItsError) {
    test_support::WriteFile(files_.path() / "out.nft",
                            "table inet host {\n"
                            "  chain output {\n"
                            "    type filter hook output priority 0; policy accept;\n"
                            "    udp dport != 69 drop\n"
                            "  }\n"
                            "}\n");
    ASSERT_EQ(net_->Host().RunProgram({"nft", "-f", (files_.path() / "out.nft").string()}), 0);
    const std::string refused = "Socket error: " + platform::ErrorNumberText(EPERM);
    for (const TransferSetup& s : UploadAndLogRead(std::chrono::milliseconds(3000), std::chrono::milliseconds(9000))) {
        SCOPED_TRACE(s.kind == TransferKind::kUpload ? "upload" : "log read");
        ServerCapture report;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Run(s, report).result, Result::kFailed) << report.box;
        // Well before the first wait for an answer would have ended.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
        EXPECT_NE(report.box.find(refused), std::string::npos) << report.box;
        EXPECT_EQ(report.box.find("Could not receive from server."), std::string::npos) << report.box;
        EXPECT_EQ(report.box.find("timeout"), std::string::npos) << report.box;
        // The device answered: no firewall of the host is named as the cause.
        EXPECT_EQ(report.box.find("allow rigset"), std::string::npos) << report.box;
    }
    EXPECT_NE(test_support::ReadFile(state_.path() / "tp.log").find(refused), std::string::npos);
}

// A datagram the kernel could not queue (ENOBUFS: a full neighbour table, a
// full queue of the adapter; here a queue that holds nothing) is lost for
// the moment, as on a wire, and goes again as a lost one would; when no
// answer comes, the transfer's error names why none could, instead of the
// device's missing answer and a firewall as its likely cause.
TEST_F(TftpdTest, ADatagramTheKernelCouldNotQueueIsNamedWhenNoAnswerCame) {
    ASSERT_EQ(net_->Host().RunProgram({"ip", "neigh", "replace", "192.0.2.2", "lladdr", "02:00:00:00:00:99", "dev",
                                       netns_fixture::kHostLink, "nud", "permanent"}),
              0);
    ASSERT_EQ(net_->Host().RunProgram(
                  {"tc", "qdisc", "replace", "dev", netns_fixture::kHostLink, "root", "pfifo", "limit", "0"}),
              0);
    const std::string refused = "Socket error: " + platform::ErrorNumberText(ENOBUFS);
    for (const TransferSetup& s : UploadAndLogRead(std::chrono::milliseconds(300), std::chrono::milliseconds(600),
                                                   std::chrono::milliseconds(200))) {
        SCOPED_TRACE(s.kind == TransferKind::kUpload ? "upload" : "log read");
        ServerCapture report;
        EXPECT_EQ(Run(s, report).result, Result::kFailed) << report.box;
        EXPECT_NE(report.box.find(refused), std::string::npos) << report.box;
        EXPECT_EQ(report.box.find("Could not receive from server."), std::string::npos) << report.box;
        EXPECT_EQ(report.box.find("allow rigset"), std::string::npos) << report.box;
    }
}

// Behind Debian's firewalld (default zone public: what was not asked for is
// rejected), a transfer whose answers come from a new port fails and names
// the likely cause; once an administrator allowed rigset as the guide says,
// uploads and log reads pass.
TEST_F(TftpdTest, TransfersPassFirewalldOnceRigsetIsAllowed) {
    test_support::App();  // the bus is watched through QtDBus
    std::string error;
    test_bus::RealFirewalld firewalld;
    ASSERT_TRUE(firewalld.Start(&error, net_->Host().Handle())) << error;
    ExpectUploadRefusedNaming("firewall-cmd --permanent --add-service=rigset");

    ASSERT_TRUE(firewalld.FirewallCmd({"--permanent", "--add-service=rigset"}));
    ASSERT_TRUE(firewalld.FirewallCmd({"--reload"}));
    ExpectUploadAndLogReadPass();
}

// Behind ufw, enabled with its defaults (incoming denied) in the host's
// namespace, with its configuration a copy of its own in a mount namespace
// (no module is loaded, no system setting written): a transfer fails with its
// likely cause, and passes once `ufw allow rigset` took the package's
// application profile.
TEST_F(TftpdTest, TransfersPassUfwOnceRigsetIsAllowed) {
    const std::filesystem::path conf = files_.path() / "ufw";
    std::filesystem::create_directories(conf);
    // Each step runs in a mount namespace of its own over the same copies.
    auto ufw = [&](const std::string& command) {
        const std::string script =
            "set -e; c='" + conf.string() +
            "'; if [ ! -d \"$c/etc-ufw\" ]; then cp -a /etc/ufw \"$c/etc-ufw\"; cp /etc/default/ufw \"$c/default\"; "
            "sed -i 's/^IPT_MODULES=.*/IPT_MODULES=\"\"/' \"$c/default\"; : > \"$c/etc-ufw/sysctl.conf\"; "
            "cp '" RIGSET_SOURCE_DIR
            "/packaging/firewall/rigset.ufw' \"$c/etc-ufw/applications.d/rigset\"; fi; "
            "mount --bind \"$c/etc-ufw\" /etc/ufw; mount --bind \"$c/default\" /etc/default/ufw; "
            "mount -t tmpfs tmpfs /run; " +
            command;
        return net_->Host().RunProgram({"unshare", "--mount", "--propagation", "private", "--", "sh", "-c", script});
    };
    ASSERT_EQ(ufw("ufw --force enable"), 0);
    ExpectUploadRefusedNaming("ufw allow rigset");

    ASSERT_EQ(ufw("ufw allow rigset"), 0);
    ExpectUploadAndLogReadPass();
}

}  // namespace
