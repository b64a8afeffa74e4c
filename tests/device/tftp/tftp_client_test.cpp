// The TFTP client against the scripted peer on loopback, with short time
// limits: each case gives the peer's misbehaviour and checks the outcome,
// the log-box lines and the transfer-log lines.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/tftp/firmware_transfer.h"
#include "device/tftp/tftp_client.h"
#include "tests/fakes/tftp/scripted_tftp_peer.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace device::tftp;
using namespace std::chrono_literals;

const platform::Ipv4 kLoopback = platform::MakeIpv4(127, 0, 0, 1);
const platform::Ipv4 kOtherLoopback = platform::MakeIpv4(127, 0, 0, 2);

class ClientCapture : public TransferReport {
public:
    void ClearBox() override {
        std::lock_guard lock(m_);
        box_.clear();
    }
    void Box(std::string_view text) override {
        std::lock_guard lock(m_);
        box_ += text;
    }
    void Console(std::string_view text) override {
        std::lock_guard lock(m_);
        console_ += text;
    }
    std::string BoxText() const {
        std::lock_guard lock(m_);
        return box_;
    }
    std::string ConsoleText() const {
        std::lock_guard lock(m_);
        return console_;
    }

private:
    mutable std::mutex m_;
    std::string box_;
    std::string console_;
};

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (auto nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 512) & 0xff);
    return s;
}

Timings FastTimings() {
    Timings t;
    t.ack_wait = 150ms;
    t.data_sends = 3;
    t.data_wait = 700ms;
    t.ack_resend = 120ms;
    return t;
}

class TftpClientTest : public ::testing::Test {
protected:
    void StartPeer(fakes::TftpScript script) { ASSERT_TRUE(peer_.Start(kLoopback, 0, std::move(script))); }

    Result Upload(const std::string& content, const std::string& name = "fw.rbl") {
        const auto path = dir_.path() / name;
        test_support::WriteFile(path, content);
        return UploadPath(path, name);
    }
    Result UploadPath(const std::filesystem::path& path, const std::string& remote) {
        Client client = MakeClient();
        return client.SendFile(remote, path, stop_.get_token());
    }
    Result Download() {
        Client client = MakeClient();
        client.SetMaxReadBytes(max_read_);
        return client.ReceiveFile("/log/sys.log", dir_.path() / "sys.log", stop_.get_token());
    }
    Client MakeClient() {
        if (!socket_.IsOpen()) {
            EXPECT_TRUE(socket_.Open() && socket_.SetNonBlocking() && socket_.Bind(kLoopback, 0));
        }
        if (!log_.IsOpen()) {
            EXPECT_TRUE(log_.Open(dir_.path() / "tp.log"));
        }
        Client client(socket_, kLoopback, peer_.Port(), report_, log_);
        client.SetTimings(FastTimings());
        return client;
    }
    std::string TpLog() { return test_support::ReadFile(dir_.path() / "tp.log"); }
    std::vector<fakes::TftpRecord> ReceivedOf(int opcode) {
        std::vector<fakes::TftpRecord> out;
        for (auto& r : peer_.Received()) {
            if (r.opcode == opcode) out.push_back(r);
        }
        return out;
    }
    // Files in the folder besides tp.log and what the test wrote.
    std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir_.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    test_support::TempDir dir_;
    fakes::ScriptedTftpPeer peer_;
    platform::UdpSocket socket_;
    TransferLog log_;
    ClientCapture report_;
    platform::StopSource stop_;
    std::uint64_t max_read_ = kMaxLogBytes;
};

TEST_F(TftpClientTest, UploadSizesArriveByteExact) {
    for (std::size_t size : {0u, 1u, 511u, 512u, 513u, 1024u, 100000u}) {
        StartPeer({});
        const std::string content = Pattern(size);
        ASSERT_EQ(Upload(content), Result::kDone) << size;
        // The peer has the last block once its ACK went out.
        for (int i = 0; i < 100 && !peer_.WriteComplete(); ++i) std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(peer_.WriteComplete()) << size;
        EXPECT_EQ(peer_.Written(), content) << size;
        EXPECT_EQ(peer_.RequestedName(), "fw.rbl");
        EXPECT_EQ(peer_.RequestedMode(), "octet");
        const auto requests = ReceivedOf(2);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].size, 516u);
        // Each block once; the last one shorter than 512 (empty for a multiple of 512).
        const auto data = ReceivedOf(3);
        EXPECT_EQ(data.size(), size / 512 + 1) << size;
        EXPECT_EQ(data.back().size, 4 + size % 512) << size;
        peer_.Stop();
    }
}

TEST_F(TftpClientTest, UploadOf1024BytesReportsThreeBlocksOfTwo) {
    StartPeer({});
    ASSERT_EQ(Upload(Pattern(1024)), Result::kDone);
    const std::string box = report_.BoxText();
    EXPECT_EQ(box.find("file format octet)\r\n"), 0u);
    EXPECT_NE(box.find("Send the 1/2 block \r\nSend the 2/2 block \r\nSend the 3/2 block \r\nSend file end.\r\n"),
              std::string::npos);
    EXPECT_NE(box.find("upload file size: 1.0 kB consuming time: "), std::string::npos);
    EXPECT_NE(box.find("upload speed: "), std::string::npos);
    const auto lines = Lines(TpLog());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("  INFO: upload fw.rbl, mode: octet, size: 1.0 kB, consuming time: "), std::string::npos);
    // The transfer-log line of an upload is in the box too.
    EXPECT_NE(box.find(lines[0]), std::string::npos);
    EXPECT_NE(report_.ConsoleText().find("Send the 3 block\n"), std::string::npos);
}

// One row: the peer's misbehaviour during an upload of 1300 bytes (three
// blocks) and what the client must make of it.
struct UploadFault {
    const char* what;
    fakes::TftpScript script;
    Result result;
    std::vector<std::string> box_has;  // each at least once
    int warn_lines;
    int error_lines;
    int info_lines;
    bool content_arrives;
};

TEST_F(TftpClientTest, UploadFaultTable) {
    auto script = [](auto change) {
        fakes::TftpScript s;
        change(s);
        return s;
    };
    const std::vector<UploadFault> cases = {
        {"silent device",
         script([](auto& s) { s.silent = true; }),
         Result::kFailed,
         {"Could not receive from server.\r\n"},
         0,
         1,
         0,
         false},
        // Sent datagrams: 1 ACK 0, 2 ACK 1, 3 ACK 2, 4 and 5 ACK 2 again.
        {"ACK of block 2 lost three times",
         script([](auto& s) {
             s.drop_sent = {3, 4, 5};
         }),
         Result::kFailed,
         {"Send the 2/3 block \r\n", "Could not receive from server.\r\n"},
         2,
         1,
         0,
         false},
        {"ACK of block 1 lost once",
         script([](auto& s) { s.drop_sent = {2}; }),
         Result::kDone,
         {"Can't receive ACK, Retransmission"},
         1,
         0,
         1,
         true},
        {"DATA 2 lost once", script([](auto& s) { s.drop_received = {3}; }), Result::kDone, {}, 1, 0, 1, true},
        {"every ACK twice", script([](auto& s) { s.duplicate_replies = true; }), Result::kDone, {}, 0, 0, 1, true},
        {"ERROR instead of ACK 0",
         script([](auto& s) { s.error_at = 1; }),
         Result::kFailed,
         {"Error from server: 2 Access violation\r\n"},
         0,
         1,
         0,
         false},
        {"ERROR after block 2",
         script([](auto& s) {
             s.error_at = 3;
             s.error_code = 3;
             s.error_text = "Disk full";
         }),
         Result::kFailed,
         {"Error from server: 3 Disk full\r\n"},
         0,
         1,
         0,
         false},
        {"ACK 0 first from a foreign address",
         script([](auto& s) {
             s.foreign_at = 1;
             s.foreign_address = kOtherLoopback;
         }),
         Result::kDone,
         {},
         0,
         0,
         1,
         true},
        {"ACK 2 first from a foreign port",
         script([](auto& s) { s.foreign_at = 3; }),
         Result::kDone,
         {},
         0,
         0,
         1,
         true},
        {"short datagram before ACK 1",
         script([](auto& s) { s.bad_packet_at = 2; }),
         Result::kDone,
         {"Bad packet: r_size=2\r\n"},
         0,
         0,
         1,
         true},
        {"device answers from its port 69",
         script([](auto& s) { s.answer_from_listener = true; }),
         Result::kDone,
         {},
         0,
         0,
         1,
         true},
    };
    const std::string content = Pattern(1300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir_.path() / "tp.log");
        log_.Close();
        report_.ClearBox();
        StartPeer(c.script);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Upload(content), c.result);
        const std::string box = report_.BoxText();
        for (const auto& part : c.box_has) EXPECT_NE(box.find(part), std::string::npos) << box;
        log_.Close();
        const std::string tp = TpLog();
        if (c.warn_lines == 2) {
            EXPECT_EQ(Count(box, "Send the 2/3 block \r\n"), 3);
        }
        EXPECT_EQ(Count(tp, "  WARN: upload fw.rbl, mode: octet, Can't receive ACK, Retransmission\n"), c.warn_lines)
            << tp;
        EXPECT_EQ(Count(tp, "  ERROR: upload fw.rbl, mode: octet, "), c.error_lines) << tp;
        EXPECT_EQ(Count(tp, "  INFO: upload fw.rbl, mode: octet, size: 1.3 kB"), c.info_lines) << tp;
        // A failure never shows the end of a sent file.
        if (c.result != Result::kDone) {
            EXPECT_EQ(box.find("Send file end."), std::string::npos);
        }
        if (c.content_arrives) {
            for (int i = 0; i < 100 && !peer_.WriteComplete(); ++i) std::this_thread::sleep_for(5ms);
            EXPECT_EQ(peer_.Written(), content);
        }
        // An ERROR from the device ends the transfer at once.
        if (c.script.error_at > 0) {
            EXPECT_LT(std::chrono::steady_clock::now() - started, 400ms);
        }
        for (int i = 0; i < 100 && c.script.foreign_at > 0 && peer_.ForeignReceived().empty(); ++i) {
            std::this_thread::sleep_for(5ms);
        }
        // Nothing ever went to the foreign port but the ERROR 5.
        for (const auto& r : peer_.ForeignReceived()) {
            EXPECT_EQ(r.opcode, 5);
            ASSERT_GE(r.size, 4u);
            EXPECT_EQ(r.bytes[3], 5);
        }
        for (int i = 0; i < 100 && c.script.foreign_at > 0 && peer_.ForeignReceived().empty(); ++i) {
            std::this_thread::sleep_for(5ms);
        }
        if (c.script.foreign_at > 0) {
            EXPECT_EQ(peer_.ForeignReceived().size(), 1u);
        }
        peer_.Stop();
    }
}

TEST_F(TftpClientTest, SilentDeviceGetsOneRequestAndNoData) {
    StartPeer([] {
        fakes::TftpScript s;
        s.silent = true;
        return s;
    }());
    ASSERT_EQ(Upload("abc"), Result::kFailed);
    EXPECT_EQ(Count(report_.BoxText(), "Could not receive from server.\r\n"), 1);
    EXPECT_EQ(Count(report_.ConsoleText(), "Could not receive from server.\n"), 1);
    EXPECT_EQ(ReceivedOf(2).size(), 1u);
    EXPECT_TRUE(ReceivedOf(3).empty());
}

TEST_F(TftpClientTest, OlderAcknowledgementsDoNotResendData) {
    StartPeer([] {
        fakes::TftpScript s;
        s.duplicate_replies = true;
        return s;
    }());
    ASSERT_EQ(Upload(Pattern(5000)), Result::kDone);
    for (std::uint16_t b = 1; b <= 10; ++b) EXPECT_EQ(peer_.DataCount(b), 1) << b;
}

// A firmware file that is missing, a folder or a named pipe is refused
// before the write request: nothing is sent, the box and tp.log say so, and
// the pipe is never waited on (it would hold open() until a writer came).
TEST_F(TftpClientTest, UnreadableFileSendsNothing) {
    std::filesystem::create_directory(dir_.path() / "folder.rbl");
    test_support::Fifo fifo(dir_.path() / "pipe.rbl", 3s);
    ASSERT_TRUE(fifo.Made());
    for (const char* name : {"missing.rbl", "folder.rbl", "pipe.rbl"}) {
        SCOPED_TRACE(name);
        StartPeer({});
        report_.ClearBox();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(UploadPath(dir_.path() / name, name), Result::kFailed);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        const std::string box = report_.BoxText();
        EXPECT_NE(box.find("Open file \"" + (dir_.path() / name).string() + "\" error.\r\n"), std::string::npos) << box;
        EXPECT_EQ(box.find("Send file end."), std::string::npos);
        log_.Close();
        EXPECT_EQ(Count(TpLog(), std::string("  ERROR: upload ") + name + ", mode: octet, Open file \""), 1);
        std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(peer_.Received().empty());
        peer_.Stop();
    }
}

// One row: the peer's misbehaviour during a log read.
struct ReadFault {
    const char* what;
    fakes::TftpScript script;
    Result result;
    std::vector<std::string> box_has;
};

TEST_F(TftpClientTest, ReadFaultTable) {
    const std::string log_text = Pattern(1300);
    auto script = [&](auto change) {
        fakes::TftpScript s;
        s.read_content = log_text;
        change(s);
        return s;
    };
    const std::vector<ReadFault> cases = {
        {"clean",
         script([](auto&) {}),
         Result::kDone,
         {"DATA: block=1, data_size=512\r\n", "DATA: block=3, data_size=276\r\n", "download file size: 1.3 kB"}},
        {"silent device", script([](auto& s) { s.silent = true; }), Result::kFailed, {"Wait for DATA #1 timeout.\r\n"}},
        // DATA 2 lost, the device sends it again after 100 ms.
        {"DATA 2 lost once",
         script([](auto& s) {
             s.drop_sent = {2};
             s.retransmit_ms = 100;
             s.retransmits = 3;
         }),
         Result::kDone,
         {}},
        // Our ACK 1 lost and the device never repeats itself: the resent ACK carries on.
        {"ACK 1 lost, device waits", script([](auto& s) { s.drop_received = {2}; }), Result::kDone, {}},
        // Our ACK 1 lost, the device repeats DATA 1: it is acknowledged again.
        {"ACK 1 lost, device repeats DATA 1",
         script([](auto& s) {
             s.drop_received = {2};
             s.retransmit_ms = 50;
             s.retransmits = 3;
         }),
         Result::kDone,
         {}},
        {"every DATA twice", script([](auto& s) { s.duplicate_replies = true; }), Result::kDone, {}},
        {"ERROR instead of DATA 2",
         script([](auto& s) {
             s.error_at = 2;
             s.error_code = 1;
             s.error_text = "File not found";
         }),
         Result::kFailed,
         {"Error from server: 1 File not found\r\n"}},
        {"DATA 1 first from a foreign address",
         script([](auto& s) {
             s.foreign_at = 1;
             s.foreign_address = kOtherLoopback;
         }),
         Result::kDone,
         {}},
        {"DATA 2 first from a foreign port", script([](auto& s) { s.foreign_at = 2; }), Result::kDone, {}},
        {"short datagram before DATA 2",
         script([](auto& s) { s.bad_packet_at = 2; }),
         Result::kDone,
         {"Bad packet: r_size=2\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::WriteFile(dir_.path() / "sys.log", "previous log\n");
        std::filesystem::remove(dir_.path() / "tp.log");
        log_.Close();
        report_.ClearBox();
        StartPeer(c.script);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Download(), c.result);
        const std::string box = report_.BoxText();
        for (const auto& part : c.box_has) EXPECT_NE(box.find(part), std::string::npos) << box;
        log_.Close();
        const std::string tp = TpLog();
        const std::string saved = test_support::ReadFile(dir_.path() / "sys.log");
        if (c.result == Result::kDone) {
            EXPECT_EQ(saved, log_text);
            EXPECT_EQ(Count(tp, "  INFO: download /log/sys.log as "), 1) << tp;
            EXPECT_EQ(Count(tp, "ERROR"), 0) << tp;
        } else {
            // A failed read keeps the previous log.
            EXPECT_EQ(saved, "previous log\n");
            EXPECT_EQ(Count(tp, "  ERROR: download /log/sys.log as "), 1) << tp;
            EXPECT_EQ(Count(tp, "INFO"), 0) << tp;
        }
        if (c.script.error_at > 0) {
            EXPECT_LT(std::chrono::steady_clock::now() - started, 400ms);
        }
        // Requests and acknowledgements are 516 bytes each.
        for (const auto& r : peer_.Received()) {
            if (r.opcode == 1 || r.opcode == 4) {
                EXPECT_EQ(r.size, 516u) << r.opcode;
            }
        }
        for (const auto& r : peer_.ForeignReceived()) EXPECT_EQ(r.opcode, 5);
        for (int i = 0; i < 100 && c.script.foreign_at > 0 && peer_.ForeignReceived().empty(); ++i) {
            std::this_thread::sleep_for(5ms);
        }
        if (c.script.foreign_at > 0) {
            EXPECT_EQ(peer_.ForeignReceived().size(), 1u);
        }
        // No temporary file stays behind.
        EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sys.log", "tp.log"}));
        peer_.Stop();
    }
}

// Links in the places of the device log and the transfer log: a log read
// puts files of the program's own there and leaves the files they name as
// they were.
TEST_F(TftpClientTest, ALogReadReplacesLinksInThePlacesOfTheLogs) {
    const auto target = dir_.path() / "target";
    test_support::WriteFile(target, "keep me\n");
    std::filesystem::create_symlink(target, dir_.path() / "sys.log");
    std::filesystem::create_symlink(target, dir_.path() / "tp.log");
    StartPeer([] {
        fakes::TftpScript s;
        s.read_content = "device log\n";
        return s;
    }());
    ASSERT_EQ(Download(), Result::kDone);
    log_.Close();
    EXPECT_EQ(test_support::ReadFile(target), "keep me\n");
    for (const char* name : {"sys.log", "tp.log"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir_.path() / name))) << name;
    }
    EXPECT_EQ(test_support::ReadFile(dir_.path() / "sys.log"), "device log\n");
    const std::string tp = TpLog();
    EXPECT_EQ(Count(tp, "  INFO: download /log/sys.log as "), 1) << tp;
    EXPECT_EQ(tp.find("keep me"), std::string::npos) << tp;
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"sys.log", "target", "tp.log"}));
}

TEST_F(TftpClientTest, ReadOfAnExactMultipleOf512WaitsForTheEmptyBlock) {
    StartPeer([] {
        fakes::TftpScript s;
        s.read_content = Pattern(1024);
        return s;
    }());
    ASSERT_EQ(Download(), Result::kDone);
    EXPECT_NE(report_.BoxText().find("DATA: block=3, data_size=0\r\n"), std::string::npos);
    EXPECT_EQ(test_support::ReadFile(dir_.path() / "sys.log"), Pattern(1024));
    // The acknowledgement of a block keeps the request text in its padding.
    for (int i = 0; i < 100 && ReceivedOf(4).size() < 3; ++i) std::this_thread::sleep_for(5ms);
    const auto acks = ReceivedOf(4);
    ASSERT_EQ(acks.size(), 3u);
    EXPECT_EQ(std::string(acks[0].bytes.begin() + 4, acks[0].bytes.begin() + 21),
              std::string("og/sys.log\0octet\0", 17));
}

TEST_F(TftpClientTest, EndlessReadStopsAtTheSizeLimit) {
    max_read_ = 8 * 1024;
    StartPeer([] {
        fakes::TftpScript s;
        s.endless = true;
        return s;
    }());
    EXPECT_EQ(Download(), Result::kFailed);
    EXPECT_NE(report_.BoxText().find("File larger than 8192 bytes.\r\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "sys.log"));
    // The device is told to stop.
    for (int i = 0; i < 100 && ReceivedOf(5).empty(); ++i) std::this_thread::sleep_for(5ms);
    const auto errors = ReceivedOf(5);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].bytes[3], 3);
}

TEST_F(TftpClientTest, StopEndsAWaitAtOnce) {
    StartPeer([] {
        fakes::TftpScript s;
        s.silent = true;
        return s;
    }());
    Client client = MakeClient();
    Timings slow;  // the real limits: 3 s per wait, 9 s per read block
    client.SetTimings(slow);
    std::jthread stopper([this] {
        std::this_thread::sleep_for(100ms);
        stop_.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client.ReceiveFile("/log/sys.log", dir_.path() / "sys.log", stop_.get_token()), Result::kStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_EQ(client.SendFile("x", dir_.path() / "tp.log", stop_.get_token()), Result::kStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

// A transfer that ends early on our side tells the device with an ERROR, so
// that the device ends it at once, also when it ends before the first
// block; one that the device ended, or that never got an answer, sends none.
TEST_F(TftpClientTest, AnEarlyEndOnOurSideSendsTheDeviceAnError) {
    struct Case {
        const char* what;
        bool upload;
        fakes::TftpScript script;
        int stop_at;  // received datagram before whose reply the stop comes (0: none)
        Result result;
        bool error_sent;
    };
    auto script = [](auto change) {
        fakes::TftpScript s;
        s.read_content = Pattern(5000);
        change(s);
        return s;
    };
    const std::vector<Case> cases = {
        // Sent datagrams from 3 on (ACK 2 and later) are lost.
        {"upload stopped", true, script([](auto& s) {
             s.drop_sent = {3, 4, 5, 6, 7};
         }),
         3, Result::kStopped, true},
        {"upload block never acknowledged", true, script([](auto& s) {
             s.drop_sent = {3, 4, 5, 6, 7};
         }),
         0, Result::kFailed, true},
        {"read stopped", false, script([](auto& s) { s.endless = true; }), 3, Result::kStopped, true},
        // The stop comes while the device answers the request: the transfer
        // it opened gets the ERROR too.
        {"upload stopped before its first block", true, script([](auto&) {}), 1, Result::kStopped, true},
        {"read stopped before its first block", false, script([](auto&) {}), 1, Result::kStopped, true},
        {"read block never sent", false, script([](auto& s) { s.drop_sent = {3, 4, 5, 6, 7, 8, 9, 10}; }), 0,
         Result::kFailed, true},
        {"device ended the upload", true, script([](auto& s) { s.error_at = 3; }), 0, Result::kFailed, false},
        {"silent device", true, script([](auto& s) { s.silent = true; }), 0, Result::kFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stop_ = platform::StopSource();
        fakes::TftpScript peer_script = c.script;
        if (c.stop_at > 0) {
            peer_script.before_reply = [this, at = c.stop_at](int received) {
                if (received == at) stop_.request_stop();
            };
        }
        StartPeer(peer_script);
        EXPECT_EQ(c.upload ? Upload(Pattern(5000)) : Download(), c.result);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (c.error_sent && ReceivedOf(5).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        const auto errors = ReceivedOf(5);
        if (c.error_sent) {
            ASSERT_EQ(errors.size(), 1u);
            // Code 0: the message says why.
            EXPECT_EQ(errors[0].bytes[2], 0);
            EXPECT_EQ(errors[0].bytes[3], 0);
            // To the device's transfer port, from ours.
            EXPECT_EQ(errors[0].sender_port, socket_.LocalPort());
        } else {
            peer_.Stop();
            EXPECT_TRUE(ReceivedOf(5).empty());
        }
        peer_.Stop();
    }
}

TEST_F(TftpClientTest, TwoTransfersLeaveBothLinesOlderFirst) {
    StartPeer({});
    ASSERT_EQ(Upload("first", "one.rbl"), Result::kDone);
    ASSERT_EQ(Upload("second", "two.rbl"), Result::kDone);
    log_.Close();
    const std::string tp = TpLog();
    ASSERT_NE(tp.find("upload one.rbl"), std::string::npos);
    EXPECT_LT(tp.find("upload one.rbl"), tp.find("upload two.rbl"));
}

// Two windows' transfers write to the same tp.log at once: every line stays whole.
TEST(TransferLogFile, LinesOfTwoWindowsDoNotInterleave) {
    test_support::TempDir dir;
    const auto path = dir.path() / "tp.log";
    constexpr int kLines = 300;
    auto writer = [&](char mark) {
        TransferLog log;
        ASSERT_TRUE(log.Open(path));
        for (int i = 0; i < kLines; ++i) log.Write("INFO", std::string(200, mark));
    };
    {
        std::jthread a(writer, 'a');
        std::jthread b(writer, 'b');
    }
    const auto lines = Lines(test_support::ReadFile(path));
    ASSERT_EQ(lines.size(), 2u * kLines);
    for (const auto& line : lines) {
        ASSERT_EQ(line.size(), 24u + 8u + 200u) << line;
        const std::string tail = line.substr(32);
        EXPECT_TRUE(tail == std::string(200, 'a') || tail == std::string(200, 'b')) << line;
    }
}

}  // namespace
