// The checks of a new device address, with a scripted ARP probe and the
// boxes collected instead of shown.

#include "discovery/apply_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

using platform::Ipv4;

Ipv4 Ip(const char* text) { return *platform::ParseIpv4(text); }

struct Outcome {
    bool valid = false;
    std::vector<platform::BoxRequest> boxes;
    std::optional<platform::ArpProbeRequest> probe;  // the request, when one was sent
};

Outcome Check(const std::string& new_ip, int probe_code, int language = 1) {
    ApplyCheckInput input;
    input.new_ip = new_ip;
    input.device_ip = "192.0.2.10";
    input.adapter_addresses = {Ip("192.0.2.1"), Ip("192.0.2.7"), Ip("198.51.100.1")};
    input.interface_index = 4;
    input.source = Ip("192.0.2.7");
    input.language = LanguageFromIndex(language);
    Outcome out;
    auto probe = [&](const platform::ArpProbeRequest& r, platform::StopToken) {
        out.probe = r;
        return platform::ArpProbeResult{probe_code, {}};
    };
    out.valid = CheckNewDeviceAddress(input, probe, [&](const platform::BoxRequest& b) { out.boxes.push_back(b); });
    return out;
}

TEST(ApplyCheck, Table) {
    using platform::kArpAnswered;
    using platform::kArpNoAnswer;
    struct Case {
        const char* ip;
        int probe_code;
        bool valid;
        bool probed;
        std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
    } cases[] = {
        // Unchanged: no check at all, whatever the probe would say.
        {"192.0.2.10", kArpAnswered, true, false, {}},
        {"192.0.2.20", kArpNoAnswer, true, true, {}},
        {"0.1.2.3",
         kArpNoAnswer,
         false,
         false,
         {{"Configuration Error", "Invalid configuration: IP address cannot be in the 0.x.x.x range!"}}},
        {"127.0.0.1",
         kArpNoAnswer,
         false,
         false,
         {{"Configuration Error", "Invalid configuration: IP address cannot be in the 127.x.x.x range!"}}},
        {"255.1.1.1",
         kArpNoAnswer,
         false,
         false,
         {{"Configuration Error", "Invalid configuration: IP address cannot be in the 255.x.x.x range!"}}},
        // One of the PC's own addresses, also one that is not an adapter's last.
        {"192.0.2.1",
         kArpNoAnswer,
         false,
         true,
         {{"Configuration Error", "Invalid configuration: the IP address conflicts with the local network adapter!"}}},
        {"198.51.100.1",
         kArpNoAnswer,
         false,
         true,
         {{"Configuration Error", "Invalid configuration: the IP address conflicts with the local network adapter!"}}},
        {"192.0.2.30",
         kArpAnswered,
         false,
         true,
         {{"Configuration Error", "IP address 192.0.2.30 conflicts! Please change the IP address."}}},
        // A user outside the helper's group reads why, not a number.
        {"192.0.2.30",
         EACCES,
         false,
         true,
         {{"Network Error",
           "You may not change network settings: ask an administrator to add you to the group rigset "
           "(sudo adduser $USER rigset), then log in again."}}},
        {"192.0.2.30", EIO, false, true, {{"Network Error", "SendARP() failed, error code: 5."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ip) + " probe " + std::to_string(c.probe_code));
        const Outcome out = Check(c.ip, c.probe_code);
        EXPECT_EQ(out.valid, c.valid);
        EXPECT_EQ(out.probe.has_value(), c.probed);
        ASSERT_EQ(out.boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(out.boxes[i].caption, c.boxes[i].first);
            EXPECT_EQ(out.boxes[i].text, c.boxes[i].second);
            EXPECT_EQ(out.boxes[i].icon, platform::BoxIcon::Warning);
            EXPECT_EQ(out.boxes[i].buttons, platform::BoxButtons::Ok);
        }
    }
}

TEST(ApplyCheck, ProbeLeavesFromTheChosenAdapterForTheNewAddress) {
    const Outcome out = Check("192.0.2.20", platform::kArpNoAnswer);
    ASSERT_TRUE(out.probe);
    EXPECT_EQ(out.probe->interface_index, 4);
    EXPECT_EQ(out.probe->source, Ip("192.0.2.7"));
    EXPECT_EQ(out.probe->target, Ip("192.0.2.20"));
}

TEST(ApplyCheck, ChineseBoxesFillTheNumbersAfterTheLanguageIsChosen) {
    Outcome out = Check("10.1.2.3", platform::kArpAnswered, 0);
    ASSERT_EQ(out.boxes.size(), 1u);
    EXPECT_EQ(out.boxes[0].caption, "设定出错");
    EXPECT_EQ(out.boxes[0].text, "IP地址: 10.1.2.3 冲突！请更改IP地址。");
    out = Check("10.1.2.3", 19, 0);
    ASSERT_EQ(out.boxes.size(), 1u);
    EXPECT_EQ(out.boxes[0].caption, "网络错误");
    EXPECT_EQ(out.boxes[0].text, "SendARP() 错误 ,错误代码:19。");
    out = Check("127.0.0.1", platform::kArpNoAnswer, 0);
    ASSERT_EQ(out.boxes.size(), 1u);
    EXPECT_EQ(out.boxes[0].text, "设定值非法，地址不能为127.X.X.X！");
}

}  // namespace
