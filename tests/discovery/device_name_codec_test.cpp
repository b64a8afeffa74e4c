#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "discovery/device_name_codec.h"
#include "discovery/punycode.h"

namespace {

const std::string kChinese = "\xe4\xb8\xad\xe6\x96\x87";                             // 中文
const std::string kTestDevice = "\xe6\xb5\x8b\xe8\xaf\x95\xe8\xae\xbe\xe5\xa4\x87";  // 测试设备
const std::string kTest = "\xe6\xb5\x8b\xe8\xaf\x95";                                // 测试

class Codec : public testing::Test {
protected:
    // The Punycode steps write diagnostic lines; keep them out of the log.
    DeviceNameResult Decode(const std::string& name) {
        testing::internal::CaptureStdout();
        DeviceNameResult r = codec_.Decode(name);
        testing::internal::GetCapturedStdout();
        return r;
    }
    DeviceNameResult Encode(const std::string& name) {
        testing::internal::CaptureStdout();
        DeviceNameResult r = codec_.Encode(name);
        testing::internal::GetCapturedStdout();
        return r;
    }
    DeviceNameCodec codec_;
};

TEST_F(Codec, Crc16CheckValue) {
    EXPECT_EQ(DeviceNameCodec::Crc16("123456789"), 0x29B1);
    EXPECT_EQ(DeviceNameCodec::Crc16(""), 0xFFFF);
    EXPECT_EQ(DeviceNameCodec::AppendCheckSuffix("xn--fiq228c"), "xn--fiq228c639c");
}

TEST_F(Codec, DecodeVectors) {
    struct Case {
        std::string in;
        bool success;
        std::string text;
        DeviceNameForm form;
        std::string status;
    };
    const Case cases[] = {
        {"", false, "", kNameUnclassified, "输入名称为空"},
        {"Station1", true, "Station1", kNamePlain, "合法名称，无需还原"},
        {"maxa", true, "maxa", kNamePlain, "合法名称，无需还原"},
        {"boxa2024", true, "bo ", kNameEscaped, ""},
        {"a.x3b1234", true, "a.b", kNameEscaped, ""},
        {"axqb1234", true, "a-b", kNameEscaped, ""},
        {"xxz1234", true, "x@", kNameEscaped, ""},
        {"xkxa1234", true, "xk ", kNameEscaped, ""},
        {"xxxx1234", true, "xx", kNameEscaped, ""},
        {"xn--fiq228c", true, kChinese, kNamePunycode, ""},
        {"xn--fiq228c639c", true, kChinese, kNamePunycode, ""},
        {"xn--fiq228c0000", false, "", kNamePunycode, "Punycode 解码失败"},
        {"xn--srs948bfiwvc", true, kTestDevice, kNamePunycode, ""},
        {"xn--a-bab12-b55p021t", true, "a-b" + kTest, kNamePunycodeTagged, "Punycode 解码完成并移除校验后缀"},
        {"xd12", true, "12", kNameDigit, ""},
        {"xd1xa20000", true, "1 2", kNameDigit, ""},
        {"xd1234", true, "", kNameDigit, ""},
        {"xhf09f98804b15", true, "\xf0\x9f\x98\x80", kNameHex, ""},
        {"xh", true, "xh", kNameHex, ""},
        {"xn--", false, "", kNamePunycode, "Punycode 解码失败"},
    };
    for (const Case& c : cases) {
        DeviceNameResult r = Decode(c.in);
        EXPECT_EQ(r.success, c.success) << c.in;
        EXPECT_EQ(r.text, c.text) << c.in;
        EXPECT_EQ(r.form, c.form) << c.in;
        EXPECT_EQ(r.status, c.status) << c.in;
    }
}

TEST_F(Codec, TaggedPunycodeWithoutMatchingTag) {
    // Two hyphens, but the last one stands too early to have a tag before it.
    std::string name = "xn--" + PunycodeEncode({'a', '-', 'b', 0x6D4B, 0x8BD5});
    DeviceNameResult r = Decode(name);
    EXPECT_EQ(r.text, "a-b" + kTest);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.form, kNamePunycodeTagged);
    EXPECT_EQ(r.status, "Punycode 解码完成 (未检测到匹配校验后缀)");
}

// A digit-form name of five characters leaves one character after its
// suffix is cut: a failure, never an exception.
TEST_F(Codec, ShortDigitFormFailsWithoutThrowing) {
    for (const char* name : {"xd123", "xdabc"}) {
        DeviceNameResult r;
        EXPECT_NO_THROW(r = Decode(name));
        EXPECT_FALSE(r.success) << name;
        EXPECT_EQ(r.form, kNameDigit);
        EXPECT_FALSE(r.status.empty());
        EXPECT_TRUE(r.text.empty());
    }
}

TEST_F(Codec, Classify) {
    EXPECT_EQ(codec_.Classify("xn--ab"), kNamePunycode);
    EXPECT_EQ(codec_.Classify("xn--a"), kNamePunycode);
    EXPECT_EQ(codec_.Classify("xn--a-b-c"), kNamePunycodeTagged);
    EXPECT_EQ(codec_.Classify("xn-"), kNamePlain);
    EXPECT_EQ(codec_.Classify("xhzz"), kNameHex);
    EXPECT_EQ(codec_.Classify("xd"), kNameDigit);
    EXPECT_EQ(codec_.Classify("abxq1234"), kNameEscaped);
    EXPECT_EQ(codec_.Classify("abxq123g"), kNamePlain);
    EXPECT_EQ(codec_.Classify("Xa1234"), kNamePlain);  // codes are lower case
}

TEST_F(Codec, Steps) {
    EXPECT_EQ(DeviceNameCodec::StripCheckSuffix("abcd"), "abcd");
    EXPECT_EQ(DeviceNameCodec::StripCheckSuffix("abcde"), "a");
    EXPECT_FALSE(DeviceNameCodec::HasHexSuffix("abcd"));
    EXPECT_TRUE(DeviceNameCodec::HasHexSuffix("zABcd"));
    EXPECT_EQ(DeviceNameCodec::RestoreDotsAndHyphens("x3.a.x3xq"), ".a.-");
    EXPECT_EQ(DeviceNameCodec::UndoubleX("xxxxx"), "xxx");
    EXPECT_EQ(DeviceNameCodec::DecodeHexRuns("axh414Bxh4zxh"), "aAKzxh");
    EXPECT_EQ(codec_.RestoreEscapes("x1x2x4x5x6x7x8x9xaxbxexfxgxixjxmxnxrxsxtxuxvxwxyxz"),
              "![<]`{|} _#$%&'*+/:;\\=>?@");
    EXPECT_EQ(DeviceNameCodec::CodePointToUtf8(0x110000), "?");
    EXPECT_EQ(DeviceNameCodec::CodePointToUtf8(0x7F), "\x7f");
    EXPECT_EQ(DeviceNameCodec::CodePointToUtf8(0x80), "\xc2\x80");
    EXPECT_EQ(DeviceNameCodec::CodePointToUtf8(0xD800), "\xed\xa0\x80");
    EXPECT_EQ(DeviceNameCodec::CodePointToUtf8(0x10FFFF), "\xf4\x8f\xbf\xbf");
}

TEST_F(Codec, PunycodeDiagnostics) {
    testing::internal::CaptureStdout();
    std::string s = DeviceNameCodec::PunycodeToUtf8(PunycodeEncode({'a', 0x4E2D, 0x6587}));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s, "a" + kChinese);
    EXPECT_EQ(out,
              "[DEBUG] Total CodePoints: 3\n[DEBUG] CP[0] = 0x61 ('a')\n[DEBUG] CP[1] = 0x4e2d (CN)\n"
              "[DEBUG] CP[2] = 0x6587 (CN)\n[DEBUG] Final String: a" +
                  kChinese + "\n");
}

TEST(Punycode, Decode) {
    EXPECT_EQ(PunycodeDecode("fiq228c"), (std::vector<std::uint32_t>{0x4E2D, 0x6587}));
    EXPECT_EQ(PunycodeDecode("srs948bfiwvc"), (std::vector<std::uint32_t>{0x6D4B, 0x8BD5, 0x8BBE, 0x5907}));
    EXPECT_NO_THROW(PunycodeDecode("-abc"));
    EXPECT_TRUE(PunycodeDecode("").empty());
    auto error = [](const std::string& s) -> std::string {
        try {
            PunycodeDecode(s);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(error("ab!"), "Bad digit");
    EXPECT_EQ(error("fiq228c0000"), "Bad input length");
    EXPECT_EQ(error("\xc3\xa4-abc"), "Invalid basic code point");
    EXPECT_THROW(PunycodeDecode("99999999999"), std::overflow_error);
    // RFC 3492 sample (Arabic).
    EXPECT_EQ(PunycodeEncode(PunycodeDecode("egbpdaj6bu4bxfgehfvwxn")), "egbpdaj6bu4bxfgehfvwxn");
}

TEST(Punycode, EncodeAndHelpers) {
    EXPECT_EQ(PunycodeEncode({0x4E2D, 0x6587}), "fiq228c");
    EXPECT_EQ(PunycodeEncode({'a', '-', 'b', 0x6D4B, 0x8BD5, 'a', 'b', '1', '2'}), "a-bab12-b55p021t");
    EXPECT_EQ(PunycodeEncode({'a', 'b'}), "ab-");
    EXPECT_THROW(PunycodeEncode({0x80, 0x7FFFFFFF}), std::overflow_error);
    EXPECT_EQ(PunycodeDigitValue('A'), 0);
    EXPECT_EQ(PunycodeDigitValue('9'), 35);
    EXPECT_EQ(PunycodeDigitValue('-'), -1);
    EXPECT_EQ(PunycodeDigitChar(0), 'a');
    EXPECT_EQ(PunycodeDigitChar(35), '9');
    EXPECT_EQ(PunycodeAdapt(0, 1, true), 0u);
}

TEST_F(Codec, EncodeForms) {
    struct Case {
        std::string name;
        DeviceNameForm form;
    };
    const Case cases[] = {
        {"station1", kNamePlain},
        {"Station1", kNamePlain},
        {"my device", kNameEscaped},
        {"a@b!c", kNameEscaped},
        {".hidden", kNameEscaped},
        {"a..b", kNameEscaped},
        {"a.-b", kNameEscaped},
        {"end-", kNameEscaped},
        {"1st-station", kNameDigit},
        {"12", kNameDigit},
        {kChinese, kNamePunycode},
        {"a-b" + kTest, kNamePunycode},
        {"line " + kTestDevice + "x", kNamePunycode},
        {"\xf0\x9f\x98\x80", kNameHex},
        {"\xf0\x9f\x98\x80"
         "abc",
         kNameHex},
        {"boxhello", kNamePlain},
        {"xhello", kNameEscaped},  // plain would read as the hex form
    };
    for (const Case& c : cases) {
        DeviceNameResult e = Encode(c.name);
        ASSERT_TRUE(e.success) << c.name << ": " << e.status;
        EXPECT_EQ(e.form, c.form) << c.name << " -> " << e.text;
        DeviceNameResult d = Decode(e.text);
        std::string lower = c.name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(d.text, lower) << c.name << " -> " << e.text;
    }
    EXPECT_EQ(Encode(kChinese).text, "xn--fiq228c639c");
    EXPECT_EQ(Encode("station1").status, "合法名称，无需转换");
}

TEST_F(Codec, EncodeRefusals) {
    EXPECT_EQ(Encode("").status, "输入名称为空");
    DeviceNameResult tooLong = Encode(std::string(40, '@'));
    EXPECT_FALSE(tooLong.success);
    EXPECT_EQ(tooLong.status, "转换后名称超过 64 字符限制 (84)");
    // "xa" can only travel in the plain form, which reads "boxa2024" as escaped.
    DeviceNameResult ambiguous = Encode("boxa2024");
    EXPECT_FALSE(ambiguous.success);
    EXPECT_FALSE(ambiguous.status.empty());
}

}  // namespace
