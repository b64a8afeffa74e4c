#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "device/tftp/device_log.h"
#include "device/tftp/firmware_transfer.h"
#include "device/tftp/tftp_packet.h"
#include "device/tftp/transfer_log.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace device::tftp;

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(TftpPacket, RequestsArePaddedTo516BytesWithZeros) {
    auto wrq = BuildRequest(Opcode::kWriteRequest, "fw.rbl", "octet");
    ASSERT_TRUE(wrq);
    const std::string expected = std::string("\0\2fw.rbl\0octet\0", 15);
    EXPECT_EQ(std::string(wrq->begin(), wrq->begin() + 15), expected);
    for (std::size_t i = 15; i < wrq->size(); ++i) ASSERT_EQ((*wrq)[i], 0) << i;
    EXPECT_EQ(wrq->size(), 516u);

    auto rrq = BuildRequest(Opcode::kReadRequest, "/log/sys.log", "octet");
    ASSERT_TRUE(rrq);
    EXPECT_EQ((*rrq)[1], 1);
}

TEST(TftpPacket, RequestMustFit514Bytes) {
    // name + 0 + "octet" + 0: 507 bytes of name is the most that fits.
    EXPECT_TRUE(BuildRequest(Opcode::kWriteRequest, std::string(507, 'a'), "octet"));
    EXPECT_FALSE(BuildRequest(Opcode::kWriteRequest, std::string(508, 'a'), "octet"));
    EXPECT_FALSE(BuildRequest(Opcode::kWriteRequest, std::string("a\0b", 3), "octet"));
}

TEST(TftpPacket, AckKeepsTheRestOfTheRequestBuffer) {
    auto buffer = *BuildRequest(Opcode::kReadRequest, "/log/sys.log", "octet");
    const auto before = buffer;
    MakeAck(buffer, 0x1234);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 4);
    EXPECT_EQ(buffer[2], 0x12);
    EXPECT_EQ(buffer[3], 0x34);
    EXPECT_TRUE(std::equal(buffer.begin() + 4, buffer.end(), before.begin() + 4));
}

TEST(TftpPacket, ParseTable) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Packet::Kind kind;
        int block;
        std::size_t data_size;
    };
    std::vector<std::uint8_t> full_data = Bytes({0, 3, 0, 7});
    full_data.resize(516, 'x');
    std::vector<std::uint8_t> too_long = full_data;
    too_long.push_back('y');
    const std::vector<Case> cases = {
        {"empty", {}, Packet::Kind::kEmpty, 0, 0},
        {"one byte", Bytes({4}), Packet::Kind::kShort, 0, 0},
        {"three bytes", Bytes({0, 4, 0}), Packet::Kind::kShort, 0, 0},
        {"ack", Bytes({0, 4, 0xff, 0xfe}), Packet::Kind::kAck, 0xfffe, 0},
        {"padded ack",
         [] {
             auto b = Bytes({0, 4, 0, 9});
             b.resize(516);
             return b;
         }(),
         Packet::Kind::kAck, 9, 0},
        {"empty data", Bytes({0, 3, 0, 1}), Packet::Kind::kData, 1, 0},
        {"full data", full_data, Packet::Kind::kData, 7, 512},
        {"data over 512 bytes", too_long, Packet::Kind::kOther, 0, 0},
        {"request", Bytes({0, 1, 'a', 0}), Packet::Kind::kOther, 0, 0},
        {"unknown opcode", Bytes({0x12, 0x34, 0, 0}), Packet::Kind::kOther, 0, 0},
        {"error", Bytes({0, 5, 0, 1, 'n', 'o', 0}), Packet::Kind::kError, 0, 0},
    };
    for (const auto& c : cases) {
        const Packet p = ParsePacket(c.bytes);
        EXPECT_EQ(p.kind, c.kind) << c.what;
        EXPECT_EQ(p.size, c.bytes.size()) << c.what;
        if (c.kind == Packet::Kind::kData || c.kind == Packet::Kind::kAck) {
            EXPECT_EQ(p.block, c.block) << c.what;
        }
        if (c.kind == Packet::Kind::kData) {
            EXPECT_EQ(p.data.size(), c.data_size) << c.what;
        }
    }
}

TEST(TftpPacket, ErrorMessageIsMadePrintableAndBounded) {
    auto p = ParsePacket(Bytes({0, 5, 0, 3, 'd', 'i', 's', 'k', '\n', 0xe4, 0}));
    EXPECT_EQ(p.error_code, 3);
    EXPECT_EQ(p.error_message, "disk??");
    // No terminating zero: the message runs to the end.
    p = ParsePacket(Bytes({0, 5, 0, 1, 'a', 'b'}));
    EXPECT_EQ(p.error_message, "ab");
    std::vector<std::uint8_t> long_error = Bytes({0, 5, 0, 0});
    long_error.resize(1000, 'z');
    EXPECT_EQ(ParsePacket(long_error).error_message.size(), 128u);
    const auto built = BuildError(ErrorCode::kUnknownTransferId, "Unknown transfer ID");
    p = ParsePacket(built);
    EXPECT_EQ(p.kind, Packet::Kind::kError);
    EXPECT_EQ(p.error_code, 5);
    EXPECT_EQ(p.error_message, "Unknown transfer ID");
}

TEST(TftpNames, RemoteFileNameTable) {
    struct Case {
        std::string bare;
        std::optional<std::string> remote;
    };
    const std::vector<Case> cases = {
        {"fw.rbl", "fw.rbl"},
        {"my fw.rbl", "my"},  // announced up to the blank
        {"fw\tv2.rbl", "fw"},
        {"  lead.rbl", "lead.rbl"},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"固件.rbl", std::nullopt},  // not plain ASCII
        {"bad\nname.rbl", std::nullopt},
        {std::string(507, 'a'), std::string(507, 'a')},
        {std::string(508, 'a'), std::nullopt},  // the request would not fit
        {std::string(508, 'a').replace(3, 1, " "), "aaa"},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoteFileName(c.bare), c.remote) << c.bare;
}

TEST(TftpNames, ServerAddressTable) {
    struct Case {
        std::array<std::uint8_t, 4> a;
        bool usable;
    };
    const std::vector<Case> cases = {
        {{192, 168, 1, 10}, true},     {{10, 0, 0, 1}, true},       {{0, 0, 0, 0}, false},
        {{255, 255, 255, 255}, false}, {{192, 168, 1, 255}, false}, {{224, 0, 0, 1}, false},
        {{239, 255, 255, 250}, false}, {{223, 1, 2, 3}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUsableServer(c.a), c.usable)
            << int(c.a[0]) << "." << int(c.a[1]) << "." << int(c.a[2]) << "." << int(c.a[3]);
    }
}

TEST(TftpNames, LocalAddressIsTheFirstInTheDevicesNetwork) {
    hostnet::AdapterRecord adapter;
    adapter.address_count = 3;
    adapter.addresses[0] = platform::MakeIpv4(10, 0, 0, 5);
    adapter.addresses[1] = platform::MakeIpv4(192, 168, 1, 7);
    adapter.addresses[2] = platform::MakeIpv4(192, 168, 1, 8);
    EXPECT_EQ(ChooseLocalAddress(adapter, {192, 168, 1, 20}), platform::MakeIpv4(192, 168, 1, 7));
    EXPECT_EQ(ChooseLocalAddress(adapter, {192, 168, 2, 20}), std::nullopt);
    // Places beyond the count do not exist.
    adapter.address_count = 1;
    EXPECT_EQ(ChooseLocalAddress(adapter, {192, 168, 1, 20}), std::nullopt);
}

TEST(TransferLog, StampHasTheAsctimeLayout) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(AsctimeStamp(0), "Thu Jan  1 00:00:00 1970\n");
    EXPECT_EQ(AsctimeStamp(1797093000), "Sat Dec 12 16:30:00 2026\n");
}

TEST(TransferLog, LinesAppendWithStampTwoBlanksAndLevel) {
    test_support::TempDir dir;
    const auto path = dir.path() / "tp.log";
    test_support::WriteFile(path, "older line\n");
    {
        TransferLog log;
        ASSERT_TRUE(log.Open(path));
        const std::string line = log.Write("INFO", "upload a, mode: octet, size: 1.0 kB");
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_EQ(line.substr(24, 8), "  INFO: ");
    }
    TransferLog again;
    ASSERT_TRUE(again.Open(path));
    again.Write("ERROR", "second");
    const std::string text = test_support::ReadFile(path);
    EXPECT_EQ(text.rfind("older line\n", 0), 0u);
    EXPECT_NE(text.find("  INFO: upload a"), std::string::npos);
    EXPECT_LT(text.find("INFO"), text.find("ERROR: second"));
}

// A link in the log's place, to a file or to nothing, is replaced by a new
// log of the program's own: the file it names is neither written, read nor
// made.
TEST(TransferLog, ALinkInItsPlaceIsReplacedAndWhatItNamesStaysAsItWas) {
    for (const bool target_exists : {true, false}) {
        SCOPED_TRACE(target_exists ? "link to a file" : "link to nothing");
        test_support::TempDir dir;
        const auto path = dir.path() / "tp.log";
        const auto target = dir.path() / "target";
        if (target_exists) test_support::WriteFile(target, "keep me\n");
        std::filesystem::create_symlink(target, path);
        {
            TransferLog log;
            ASSERT_TRUE(log.Open(path));
            log.Write("ERROR", "first");
        }
        EXPECT_EQ(std::filesystem::exists(target), target_exists);
        if (target_exists) {
            EXPECT_EQ(test_support::ReadFile(target), "keep me\n");
        }
        ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        const std::string text = test_support::ReadFile(path);
        EXPECT_EQ(text.substr(24), "  ERROR: first\n");
        // The new log is appended to from then on.
        TransferLog again;
        ASSERT_TRUE(again.Open(path));
        again.Write("ERROR", "second");
        EXPECT_EQ(test_support::ReadFile(path).substr(text.size() + 24), "  ERROR: second\n");
    }
}

TEST(DeviceLog, ShownLineByLineWithLineFeeds) {
    const struct {
        std::string file;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"boot ok\r\nlink up\n", "boot ok\nlink up\n"},
        {"last line open", "last line open\n"},
        {"\n\r\n", "\n\n"},
        {"one cr only\r\r\n", "one cr only\r\n"},  // one carriage return goes with the line feed
        {"mid\rline\n", "mid\rline\n"},
        {std::string("nul\0byte\n", 9), std::string("nul\0byte\n", 9)},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceLogText(c.file), c.shown) << c.file;
}

}  // namespace
