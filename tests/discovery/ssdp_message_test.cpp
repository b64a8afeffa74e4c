#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "discovery/ssdp_constants.h"
#include "discovery/ssdp_message.h"

namespace {

using ssdp::FieldText;
using ssdp::Message;

ssdp::SearchRequestTexts ProgramRequest() {
    ssdp::SearchRequestTexts t;
    t.host = "239.255.255.250";
    t.port = "1901";
    t.os_version = "6.1";
    t.product = ssdp::kDiscoveryProduct;
    t.version = ssdp::kDiscoveryVersion;
    t.search_target = ssdp::DiscoverySearchTarget();
    t.user_argument[0] = "00:11:22:33:44:55";
    t.user_argument[1] = "192.168.1.20";
    t.user_argument[2] = "192.168.1.1";
    t.user_argument[3] = "255.255.255.0";
    t.user_argument[4] = "1";
    return t;
}

TEST(SearchRequest, GoldenBytes) {
    const std::string expected =
        "NK-SEARCH * HTTP/1.1\r\n"
        "HOST:239.255.255.250:1901\r\n"
        "MAN:\"ssdp:discover\"\r\n"
        "MX:5\r\n"
        "ST:urn:schemas-norvik-com:service:DiscoveryAndConfiguration\r\n"
        "USER-AGENT:Windows/6.1 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/aa\r\n"
        "USER_ARGUMENT1:00:11:22:33:44:55\r\n"
        "USER_ARGUMENT2:192.168.1.20\r\n"
        "USER_ARGUMENT3:192.168.1.1\r\n"
        "USER_ARGUMENT4:255.255.255.0\r\n"
        "USER_ARGUMENT5:1\r\n"
        "\r\n";
    EXPECT_EQ(ssdp::BuildSearchRequest(ProgramRequest()), expected);
}

TEST(SearchRequest, EmptyTargetAndArguments) {
    ssdp::SearchRequestTexts t = ProgramRequest();
    t.search_target.clear();
    for (int i = 0; i < 4; ++i) t.user_argument[i].clear();
    t.user_argument[4] = "0";
    std::string r = ssdp::BuildSearchRequest(t);
    EXPECT_NE(r.find("\r\nST:ssdp:all\r\n"), std::string::npos);
    EXPECT_NE(
        r.find(
            "\r\nUSER_ARGUMENT1:\r\nUSER_ARGUMENT2:\r\nUSER_ARGUMENT3:\r\nUSER_ARGUMENT4:\r\nUSER_ARGUMENT5:0\r\n\r\n"),
        std::string::npos);
}

// A text with a line break or another control byte would add header lines
// to the request: it is refused, naming the text.
TEST(SearchRequest, ControlBytesAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(ssdp::SearchRequestTexts&);
    };
    const Case cases[] = {
        {"USER_ARGUMENT1", [](ssdp::SearchRequestTexts& t) { t.user_argument[0] = "00:11\r\nUSER_ARGUMENT5:3"; }},
        {"USER_ARGUMENT2", [](ssdp::SearchRequestTexts& t) { t.user_argument[1] = "1.2.3.4\n"; }},
        {"USER_ARGUMENT3", [](ssdp::SearchRequestTexts& t) { t.user_argument[2] = "1.2.3.4\r"; }},
        {"USER_ARGUMENT4", [](ssdp::SearchRequestTexts& t) { t.user_argument[3] = std::string("255\0", 4); }},
        {"USER_ARGUMENT5", [](ssdp::SearchRequestTexts& t) { t.user_argument[4] = "1\t"; }},
        {"search target", [](ssdp::SearchRequestTexts& t) { t.search_target = "urn:x\r\nMX:1"; }},
        {"product", [](ssdp::SearchRequestTexts& t) { t.product = "p\x7f"; }},
        {"version text", [](ssdp::SearchRequestTexts& t) { t.version = "1\n"; }},
        {"operating-system", [](ssdp::SearchRequestTexts& t) { t.os_version = "6\x01"; }},
    };
    for (const Case& c : cases) {
        ssdp::SearchRequestTexts t = ProgramRequest();
        c.spoil(t);
        try {
            ssdp::BuildSearchRequest(t);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
    // Bytes above 0x7F are ordinary 8-bit text.
    ssdp::SearchRequestTexts t = ProgramRequest();
    t.user_argument[0] = "\xe4\xb8\xad";
    EXPECT_NO_THROW(ssdp::BuildSearchRequest(t));
}

bool Parse(Message& m, const std::string& datagram) { return ssdp::ParseMessage(m, datagram.data(), datagram.size()); }

TEST(ParseMessage, StartLines) {
    struct Case {
        std::string datagram;
        bool valid;
        const char* method;
    };
    const Case cases[] = {
        {"NK-SEARCH * HTTP/1.1\r\nX", true, "NK-SEARCH"},
        {"NK-NOTIFY * HTTP/1.1\r\nX", true, "NK-NOTIFY"},
        {"HTTP/1.1 200 OK\r\nX", true, "OK"},
        {"HTTP/1.1 200 OK\r\n", false, ""},   // only the start line
        {"http/1.1 200 ok\r\nX", false, ""},  // letter case counts
        {"HTTP/1.1 200 OK\nX", false, ""},
        {"M-SEARCH * HTTP/1.1\r\nST:x\r\n", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        Message m;
        EXPECT_EQ(Parse(m, c.datagram), c.valid) << c.datagram;
        EXPECT_EQ(FieldText(m.method), c.method) << c.datagram;
    }
    Message m;
    EXPECT_FALSE(ssdp::ParseMessage(m, nullptr, 0));
    // A NUL byte inside the datagram.
    std::string with_nul("HTTP/1.1 200 OK\r\nMAC:1\0\r\n", 26);
    EXPECT_FALSE(Parse(m, with_nul));
}

TEST(ParseMessage, OnlyStartLineAndOneByteHasNoValues) {
    Message m;
    ASSERT_TRUE(Parse(m, "HTTP/1.1 200 OK\r\nX"));
    Message empty;
    EXPECT_EQ(std::memcmp(m.search_target, empty.search_target, sizeof m.search_target), 0);
    EXPECT_EQ(FieldText(m.flag), "");
}

// Header lines: key and value as the parser stores them.
TEST(ParseHeaderLine, Cases) {
    struct Case {
        const char* lines;  // after the start line
        const char* field;
        std::string expected;
    };
    const Case cases[] = {
        {"Flag:1\r\n", "flag", "1"},
        {"FLAG:1\r\n", "flag", "1"},
        {" flag :1\r\n", "flag", "1"},
        {"flags:1\r\n", "flag", ""},
        {"  DEV_TYPE  :  TALOS GRA ONE \t\r\n", "dev_type", "TALOS GRA ONE"},
        {"NT:urn:a:b\r\n", "st", "urn:a:b"},
        {"ST:urn:a:b\r\n", "st", "urn:a:b"},
        {"mac:\r\n", "mac", ""},
        {":mac:1\r\n", "mac", ""},
        {"mac 1\r\n", "mac", ""},
        {"mac:   \r\n", "mac", ""},
        {"mac:a\nip:1.2.3.4\r\n", "mac", "a\nip:1.2.3.4"},  // LF alone ends nothing
        {"mac:a\r\n\r\nip:1\r\n", "ip", "1"},               // an empty line ends nothing
        {"ip:1.2.3.4", "ip", ""},                           // no CR LF: not looked at
        {"ip:1\r\nip:2\r\n", "ip", "2"},
        {"location:10.0.0.1:1901\r\n", "location", "10.0.0.1:1901"},
        {"info_3:xn--fiq228c\r\n", "info_3", "xn--fiq228c"},
        {"nts:ssdp:byebye\r\n", "nts", "ssdp:byebye"},
    };
    for (const Case& c : cases) {
        Message m;
        ASSERT_TRUE(Parse(m, std::string("HTTP/1.1 200 OK\r\n") + c.lines)) << c.lines;
        std::string_view got;
        std::string f = c.field;
        if (f == "flag")
            got = FieldText(m.flag);
        else if (f == "dev_type")
            got = FieldText(m.device_type);
        else if (f == "st")
            got = FieldText(m.search_target);
        else if (f == "mac")
            got = FieldText(m.mac);
        else if (f == "ip")
            got = FieldText(m.ip);
        else if (f == "location")
            got = FieldText(m.location);
        else if (f == "info_3")
            got = FieldText(m.info_3);
        else if (f == "nts")
            got = FieldText(m.notification_subtype);
        EXPECT_EQ(got, c.expected) << c.lines;
    }
}

TEST(ParseHeaderLine, LongValuesAreCut) {
    Message m;
    std::string datagram = "HTTP/1.1 200 OK\r\nlocation:" + std::string(300, 'L') + "\r\nmac:" + std::string(200, 'M') +
                           "\r\ninfo_3:" + std::string(200, 'N') + "\r\n";
    ASSERT_TRUE(Parse(m, datagram));
    EXPECT_EQ(FieldText(m.location), std::string(255, 'L'));
    EXPECT_EQ(FieldText(m.mac), std::string(127, 'M'));
    EXPECT_EQ(FieldText(m.info_3), std::string(127, 'N'));
}

// A header that occurs again replaces the whole field: a shorter second value
// leaves nothing of the first behind.
TEST(ParseHeaderLine, RepeatedHeaderReplacesWholeField) {
    Message m;
    ASSERT_TRUE(Parse(m, "HTTP/1.1 200 OK\r\nIP:192.168.100.200\r\nIP:10.0.0.1\r\nST:urn:long:target\r\nNT:x\r\n"));
    EXPECT_EQ(FieldText(m.ip), "10.0.0.1");
    EXPECT_EQ(FieldText(m.search_target), "x");
}

TEST(ParseHeaderLine, IgnoredLinesReportFalse) {
    Message m;
    const char line[] = ":x";
    EXPECT_FALSE(ssdp::ParseHeaderLine(m, line, 0, 1));
    const char unknown[] = "foo:bar";
    EXPECT_FALSE(ssdp::ParseHeaderLine(m, unknown, 0, 6));
    const char known[] = "usn:u1";
    EXPECT_TRUE(ssdp::ParseHeaderLine(m, known, 0, 5));
    EXPECT_EQ(FieldText(m.usn), "u1");
}

ssdp::DeviceSideTexts ServiceTexts() {
    ssdp::DeviceSideTexts t;
    t.host = "239.255.255.250";
    t.port = "1901";
    t.max_age_seconds = 1800;
    t.location = "192.0.2.10";
    t.os_version = "6.1";
    t.product = "P";
    t.version = "1.0";
    t.search_target = "urn:x";
    t.usn = "uuid:1";
    t.sm_id = "7";
    t.device_type = "T";
    return t;
}

TEST(DeviceSideTexts, GoldenBytes) {
    ssdp::DeviceSideTexts t = ServiceTexts();
    EXPECT_EQ(ssdp::BuildAliveNotification(t),
              "NK-NOTIFY * HTTP/1.1\r\nHOST:239.255.255.250:1901\r\nCACHE-CONTROL:max-age=1800\r\n"
              "LOCATION:192.0.2.10\r\nSERVER:Windows/6.1 P/1.0\r\nNT:urn:x\r\nNTS:ssdp:alive\r\nUSN:uuid:1\r\n"
              "SM_ID:7\r\nDEV_TYPE:T\r\n\r\n");
    EXPECT_EQ(ssdp::BuildByeByeNotification(t),
              "NK-NOTIFY * HTTP/1.1\r\nHOST:239.255.255.250:1901\r\nNT:urn:x\r\nNTS:ssdp:byebye\r\nUSN:uuid:1\r\n\r\n");
    EXPECT_EQ(ssdp::BuildSearchResponse(t),
              "HTTP/1.1 200 OK\r\nCACHE-CONTROL:max-age=1800\r\nDATE:\r\nEXT:\r\nLOCATION:192.0.2.10\r\n"
              "SERVER:Windows/6.1 P/1.0\r\nST:urn:x\r\nUSN:uuid:1\r\nSM_ID: 7\r\nDEV_TYPE: T\r\n\r\n");
    t.sm_id.clear();
    t.device_type.clear();
    EXPECT_EQ(ssdp::BuildSearchResponse(t).find("SM_ID"), std::string::npos);
    EXPECT_EQ(ssdp::BuildAliveNotification(t).find("DEV_TYPE"), std::string::npos);
}

// What the service side sends, the parser reads back.
TEST(DeviceSideTexts, ParseBack) {
    Message m;
    ASSERT_TRUE(Parse(m, ssdp::BuildSearchResponse(ServiceTexts())));
    EXPECT_EQ(FieldText(m.method), "OK");
    EXPECT_EQ(FieldText(m.sm_id), "7");
    EXPECT_EQ(FieldText(m.device_type), "T");
    Message n;
    ASSERT_TRUE(Parse(n, ssdp::BuildByeByeNotification(ServiceTexts())));
    EXPECT_EQ(FieldText(n.notification_subtype), "ssdp:byebye");
    EXPECT_EQ(FieldText(n.search_target), "urn:x");
}

}  // namespace
