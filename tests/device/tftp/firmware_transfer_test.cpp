// A whole transfer with its set-up (transfer log, local address, socket,
// file name) against the scripted peer on loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/tftp/firmware_transfer.h"
#include "tests/fakes/tftp/scripted_tftp_peer.h"
#include "tests/support/fifo.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace device::tftp;
using namespace std::chrono_literals;

class FirmwareCapture : public TransferReport {
public:
    void ClearBox() override {
        box.clear();
        ++clears;
    }
    void Box(std::string_view text) override { box += text; }
    void Console(std::string_view text) override { console += text; }
    std::string box;
    std::string console;
    int clears = 0;
};

class FirmwareTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::TftpScript script;
        script.read_content = "line one\nline two\n";
        ASSERT_TRUE(peer_.Start(platform::MakeIpv4(127, 0, 0, 1), 0, script));
        test_support::WriteFile(files_.path() / "fw.rbl", std::string(700, 'f'));
    }

    TransferSetup Setup(TransferKind kind) {
        TransferSetup s;
        s.kind = kind;
        s.device_ipv4 = {127, 0, 0, 1};
        hostnet::AdapterRecord adapter;
        adapter.address_count = 2;
        adapter.addresses[0] = platform::MakeIpv4(10, 9, 8, 7);
        adapter.addresses[1] = platform::MakeIpv4(127, 0, 0, 1);
        s.adapter = adapter;
        s.firmware_path = files_.path() / "fw.rbl";
        s.state_dir = state_.path() / "rigset";
        s.server_port = peer_.Port();
        s.timings.ack_wait = 150ms;
        s.timings.data_wait = 300ms;
        s.timings.ack_resend = 100ms;
        return s;
    }

    std::string TpLog() { return test_support::ReadFile(state_.path() / "rigset" / "tp.log"); }

    test_support::TempDir files_;
    test_support::TempDir state_;
    fakes::ScriptedTftpPeer peer_;
    platform::StopSource stop_;
};

TEST_F(FirmwareTransferTest, UploadReportsEachSetUpStep) {
    FirmwareCapture report;
    const TransferOutcome outcome = RunTransfer(Setup(TransferKind::kUpload), report, stop_.get_token());
    ASSERT_EQ(outcome.result, Result::kDone) << report.box;
    EXPECT_EQ(report.clears, 1);
    const std::string header = "当前的本地时间和日期：";
    ASSERT_EQ(report.box.rfind(header, 0), 0u) << report.box;
    // The stamp keeps its own line feed, then an empty line.
    const auto stamp_end = report.box.find('\n');
    EXPECT_EQ(stamp_end, header.size() + 24);
    EXPECT_EQ(report.box.substr(stamp_end + 1, 2), "\r\n");
    EXPECT_NE(report.box.find("client IP:127.0.0.1\r\nserver IP:127.0.0.1\r\nClient socket create OK!\r\n"
                              "Client socket bind OK!\r\n****upload****\r\nfile format octet)\r\n"),
              std::string::npos)
        << report.box;
    EXPECT_NE(report.console.find("****upload****\n"), std::string::npos);
    EXPECT_NE(TpLog().find("INFO: upload fw.rbl, mode: octet, size: 0.7 kB"), std::string::npos);
}

TEST_F(FirmwareTransferTest, LogReadShowsTheBannerAndGivesTheFile) {
    FirmwareCapture report;
    TransferSetup setup = Setup(TransferKind::kLog);
    setup.language_index = Language::English;
    const TransferOutcome outcome = RunTransfer(setup, report, stop_.get_token());
    ASSERT_EQ(outcome.result, Result::kDone) << report.box;
    EXPECT_EQ(outcome.log_file, state_.path() / "rigset" / "sys.log");
    EXPECT_EQ(test_support::ReadFile(outcome.log_file), "line one\nline two\n");
    EXPECT_NE(report.box.find("Current Local Time and Date:"), std::string::npos);
    EXPECT_NE(report.box.find("\r\n\r\n\r\n\r\n\r\n\r\n**** Log Retrieval Completed ****\r\n"), std::string::npos);
}

TEST_F(FirmwareTransferTest, FailedLogReadNeverShowsTheCompletionBanner) {
    peer_.Stop();  // nobody answers
    FirmwareCapture report;
    const TransferOutcome outcome = RunTransfer(Setup(TransferKind::kLog), report, stop_.get_token());
    EXPECT_EQ(outcome.result, Result::kFailed);
    EXPECT_TRUE(outcome.log_file.empty());
    EXPECT_EQ(report.box.find("日志获取完成"), std::string::npos);
    EXPECT_NE(report.box.find("Wait for DATA #1 timeout.\r\n\r\n****日志获取失败****\r\n"), std::string::npos)
        << report.box;
}

// One row: a firmware file, how it changes while the device holds back its
// acknowledgement of one block (the upload waits for it then), in which
// language the page writes, and the first block the device must never get.
// The file is read in chunks: a change is seen when the next chunk is read,
// and at the latest just before the last block. The upload fails with the
// page's line, the device gets no last block (which would end the transfer
// as a whole one) but an ERROR, and no success line is written anywhere.
TEST_F(FirmwareTransferTest, AFileThatChangesDuringTheUploadFailsIt) {
    namespace fs = std::filesystem;
    test_support::App();
    const fs::path file = files_.path() / "fw.rbl";
    constexpr std::uintmax_t kBlock = kBlockSize;
    constexpr std::uintmax_t kSize = 40 * kBlock + 100;  // 41 blocks, the last one short, in one chunk
    constexpr std::uintmax_t kChunk = kUploadChunkBytes;
    constexpr int kChunkBlocks = static_cast<int>(kChunk / kBlock);
    constexpr std::uintmax_t kLonger = kChunk + 10 * kBlock + 100;  // its second chunk holds the last 11 blocks
    constexpr int kLastOfLonger = kChunkBlocks + 11;
    constexpr std::uintmax_t kTwoChunks = 2 * kChunk;      // its last block is an empty one
    constexpr std::uintmax_t kLongest = 2 * kChunk + 100;  // its third chunk is the last block alone
    const auto resize = [](std::uintmax_t size) { return [size](const fs::path& p) { fs::resize_file(p, size); }; };
    const auto append = [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "more"; };
    // Same size, other bytes ahead of the block sent.
    const auto rewrite = [](const fs::path& p) {
        std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(std::streamoff{20} * 512);
        f << "other bytes";
    };
    struct Case {
        const char* what;
        std::uintmax_t size;
        int held_block;  // the change comes while the device holds this block's ACK
        std::function<void(const fs::path&)> change;
        Language language;
        int never_sent;  // the first block the device never gets
    };
    const std::vector<Case> cases = {
        {"emptied", kSize, 5, resize(0), Language::Chinese, 41},
        {"cut behind the next block", kSize, 5, resize(10 * kBlock + 7), Language::English, 41},
        {"cut inside the next block", kSize, 5, resize(5 * kBlock + 100), Language::Chinese, 41},
        {"cut at the end of the block sent", kSize, 5, resize(5 * kBlock), Language::English, 41},
        {"grown", kSize, 5, append, Language::Chinese, 41},
        {"rewritten in place", kSize, 5, rewrite, Language::English, 41},
        {"cut inside the last block", kSize, 40, resize(kSize - 50), Language::English, 41},
        {"cut before the last block", kSize, 40, resize(40 * kBlock), Language::Chinese, 41},
        {"grown before the last block", kSize, 40, append, Language::English, 41},
        // Files of more than one chunk: a change is seen at the next chunk.
        {"rewritten in the first chunk", kLonger, 5, rewrite, Language::English, kChunkBlocks + 1},
        {"cut at the end of the first chunk", kLonger, 5, resize(kChunk), Language::Chinese, kChunkBlocks + 1},
        {"cut to one chunk of two", kTwoChunks, 5, resize(kChunk), Language::English, kChunkBlocks + 1},
        {"cut at the end of the second chunk", kLongest, kChunkBlocks + 5, resize(kTwoChunks), Language::Chinese,
         2 * kChunkBlocks + 1},
        // The last chunk was read: the change is seen before the last block.
        {"rewritten after the last chunk was read", kLonger, kChunkBlocks + 5, rewrite, Language::English,
         kLastOfLonger},
        {"cut to the first chunk after the last was read", kLonger, kChunkBlocks + 5, resize(kChunk), Language::Chinese,
         kLastOfLonger},
        {"grown before the empty last block", kTwoChunks, 2 * kChunkBlocks, append, Language::English,
         2 * kChunkBlocks + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string content(c.size, '\0');
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 512);
        test_support::WriteFile(file, content);
        // Written long ago: a change now gives it another modification time.
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
        fs::remove(state_.path() / "rigset" / "tp.log");
        fakes::TftpScript script;
        script.before_reply = [&c, file](int received) {
            if (received == c.held_block + 1) c.change(file);
        };
        peer_.Stop();
        ASSERT_TRUE(peer_.Start(platform::MakeIpv4(127, 0, 0, 1), 0, script));
        TransferSetup setup = Setup(TransferKind::kUpload);
        setup.language_index = c.language;
        // Every ACK comes; only a loaded machine makes one late, and a resend
        // then would fail the row for the wrong reason.
        setup.timings.ack_wait = 5s;

        FirmwareCapture report;
        const TransferOutcome outcome = RunTransfer(setup, report, stop_.get_token());
        EXPECT_EQ(outcome.result, Result::kFailed);
        const std::string line =
            c.language == Language::English ? "The file changed during the upload.\r\n" : "上传期间文件已更改。\r\n";
        EXPECT_NE(report.box.find("\r\n" + line), std::string::npos) << report.box;
        EXPECT_NE(report.console.find("The file changed during the upload.\n"), std::string::npos);
        EXPECT_EQ(report.box.find("Send file end."), std::string::npos) << report.box;
        EXPECT_EQ(report.box.find("upload file size"), std::string::npos);
        const std::string tp = TpLog();
        EXPECT_EQ(tp.find("  INFO: "), std::string::npos) << tp;
        const std::string error = "  ERROR: upload fw.rbl, mode: octet, The file changed during the upload.\n";
        EXPECT_NE(tp.find(error), std::string::npos) << tp;
        EXPECT_NE(report.box.find(error), std::string::npos);

        // The device was told, every block it got was a full one, and it got
        // none from `never_sent` on.
        EXPECT_TRUE(test_support::WaitFor([&] {
            for (const auto& r : peer_.Received()) {
                if (r.opcode == 5) return true;
            }
            return false;
        }));
        EXPECT_FALSE(peer_.WriteComplete());
        for (const auto& r : peer_.Received()) {
            if (r.opcode == 3) {
                EXPECT_EQ(r.size, 516u);
            }
        }
        EXPECT_EQ(peer_.DataCount(static_cast<std::uint16_t>(c.never_sent)), 0);
    }
}

// One row: a set-up that cannot work, the line it gives, and that nothing
// reached the device.
TEST_F(FirmwareTransferTest, SetUpFailureTable) {
    // A transfer log that is a named pipe is refused, never waited on (the
    // pipe lets a waiting opener go after 3 s: the row fails, not hangs).
    std::filesystem::create_directories(state_.path() / "piped");
    test_support::Fifo piped_log(state_.path() / "piped" / "tp.log", 3s);
    ASSERT_TRUE(piped_log.Made());
    std::filesystem::create_directories(state_.path() / "folder" / "tp.log");
    struct Case {
        const char* what;
        std::function<void(TransferSetup&)> change;
        std::string box_line;
        std::string log_detail;  // empty: no transfer log at all
    };
    const std::vector<Case> cases = {
        {"server 0.0.0.0",
         [](auto& s) {
             s.device_ipv4 = {0, 0, 0, 0};
         },
         "无效的服务器IP：0.0.0.0\r\n", "Invalid server IP: 0.0.0.0"},
        {"broadcast server",
         [](auto& s) {
             s.device_ipv4 = {255, 255, 255, 255};
         },
         "无效的服务器IP：255.255.255.255\r\n", "Invalid server IP: 255.255.255.255"},
        {"multicast server",
         [](auto& s) {
             s.device_ipv4 = {239, 255, 255, 250};
         },
         "无效的服务器IP：239.255.255.250\r\n", "Invalid server IP: 239.255.255.250"},
        {"English texts",
         [](auto& s) {
             s.device_ipv4 = {127, 0, 0, 255};
             s.language_index = Language::English;
         },
         "Invalid server IP: 127.0.0.255\r\n", "Invalid server IP: 127.0.0.255"},
        {"no adapter at the index", [](auto& s) { s.adapter.reset(); }, "本机没有与设备同一网段的地址！\r\n",
         "No local address in the device's network!"},
        {"no address in the device's network", [](auto& s) { s.adapter->address_count = 1; },
         "本机没有与设备同一网段的地址！\r\n", "No local address in the device's network!"},
        {"file name outside ASCII",
         [this](auto& s) {
             test_support::WriteFile(files_.path() / "固件.rbl", "x");
             s.firmware_path = files_.path() / "固件.rbl";
         },
         "文件名称出错！\r\n", "Invalid file name!"},
        {"English invalid name",
         [this](auto& s) {
             test_support::WriteFile(files_.path() / " ", "x");
             s.firmware_path = files_.path() / " ";
             s.language_index = Language::English;
         },
         "Invalid file name!\r\n", "Invalid file name!"},
        {"unreadable file", [this](auto& s) { s.firmware_path = files_.path() / "gone.rbl"; }, "Open file \"",
         "Open file \""},
        {"transfer log cannot be opened",
         [this](auto& s) {
             test_support::WriteFile(state_.path() / "blocked", "a file, not a folder");
             s.state_dir = state_.path() / "blocked";
         },
         "open log file failed\r\n", ""},
        {"transfer log is a named pipe", [this](auto& s) { s.state_dir = state_.path() / "piped"; },
         "open log file failed\r\n", ""},
        {"transfer log is a folder", [this](auto& s) { s.state_dir = state_.path() / "folder"; },
         "open log file failed\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(state_.path() / "rigset" / "tp.log");
        TransferSetup setup = Setup(TransferKind::kUpload);
        c.change(setup);
        FirmwareCapture report;
        const auto started = std::chrono::steady_clock::now();
        const TransferOutcome outcome = RunTransfer(setup, report, stop_.get_token());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        EXPECT_EQ(outcome.result, Result::kFailed);
        EXPECT_NE(report.box.find(c.box_line), std::string::npos) << report.box;
        EXPECT_EQ(report.box.find("Send file end."), std::string::npos);
        if (!c.log_detail.empty()) {
            const std::string tp = TpLog();
            EXPECT_NE(tp.find("  ERROR: upload "), std::string::npos) << tp;
            EXPECT_NE(tp.find(c.log_detail), std::string::npos) << tp;
            // The line is in the box as well.
            EXPECT_NE(report.box.find("  ERROR: upload "), std::string::npos);
        }
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(peer_.Received().empty());
    // The pipe in the transfer log's place is left as it was.
    EXPECT_TRUE(std::filesystem::is_fifo(piped_log.path()));
}

}  // namespace
