#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "discovery/search_diagnosis.h"
#include "platform/net_namespace.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/support/temp_dir.h"

namespace {

using hostnet::FirewallRuleOutcome;

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(FirewallFiles, UfwCountsOnlyWhenItsConfigurationSaysEnabledAndNftablesWhenEnabledAtBoot) {
    struct Case {
        const char* ufw_conf;  // nullptr: no file
        bool nftables_link;
        bool ufw;
        bool nftables;
    };
    const Case cases[] = {
        {nullptr, false, false, false},
        {"# comment\nENABLED=no\nLOGLEVEL=low\n", false, false, false},
        {"ENABLED=yes\n", false, true, false},
        {"  ENABLED = \"yes\"\n", true, true, true},
        {"ENABLED=yes\nENABLED=no\n", true, false, true},
        {"ENABLED=yesterday\n", false, false, false},
    };
    for (const Case& c : cases) {
        test_support::TempDir root;
        if (c.ufw_conf != nullptr) WriteText(root.path() / "etc/ufw/ufw.conf", c.ufw_conf);
        if (c.nftables_link) {
            std::filesystem::create_directories(root.path() / "etc/systemd/system/sysinit.target.wants");
            WriteText(root.path() / "lib/systemd/system/nftables.service", "[Unit]\n");
            std::filesystem::create_symlink(root.path() / "lib/systemd/system/nftables.service",
                                            root.path() / "etc/systemd/system/sysinit.target.wants/nftables.service");
        }
        const platform::FirewallFiles files = platform::ReadFirewallFiles(root.path().string());
        EXPECT_EQ(files.ufw, c.ufw) << (c.ufw_conf ? c.ufw_conf : "(none)");
        EXPECT_EQ(files.nftables, c.nftables) << (c.ufw_conf ? c.ufw_conf : "(none)");
    }
}

hostnet::LinkCondition GoodLink() { return {true, true, true, true}; }

// Each cause is named where it holds, the first one first; a search that
// heard a device needs no words.
TEST(JudgeSearch, NamesTheFirstKnownCause) {
    struct Case {
        const char* name;
        hostnet::SearchFacts facts;
        bool failed;
        const char* says;  // nullptr: says nothing
    };
    hostnet::SearchFacts base;
    base.adapter = "rig0";
    base.link = GoodLink();
    auto with = [&](auto change) {
        hostnet::SearchFacts f = base;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"quiet, no firewall", base, false, nullptr},
        {"heard", with([](auto& f) {
             f.heard = true;
             f.files.ufw = true;
         }),
         false, nullptr},
        {"refused send", with([](auto& f) {
             f.send_error = EPERM;
             f.heard = true;
         }),
         true, "a firewall refuses"},
        {"other send error", with([](auto& f) { f.send_error = ENETUNREACH; }), true, "could not be sent"},
        {"no carrier", with([](auto& f) { f.link.carrier = false; }), true, "has no link"},
        {"down", with([](auto& f) { f.link.up = false; }), true, "has no link"},
        {"no address", with([](auto& f) { f.link.has_ipv4 = false; }), true, "has no IPv4 address"},
        {"gone adapter says nothing of its link", with([](auto& f) { f.link = {}; }), false, nullptr},
        {"firewalld refused", with([](auto& f) { f.firewalld = FirewallRuleOutcome::kRefused; }), true,
         "NotAuthorized"},
        {"firewalld no answer", with([](auto& f) { f.firewalld = FirewallRuleOutcome::kNoAnswer; }), true,
         "no password was given"},
        {"firewalld runs", with([](auto& f) { f.firewalld = FirewallRuleOutcome::kOpen; }), false,
         "firewall-cmd --permanent --add-service=rigset"},
        {"ufw runs", with([](auto& f) { f.files.ufw = true; }), false, "ufw allow rigset"},
        {"nftables runs", with([](auto& f) { f.files.nftables = true; }), false, "nftables"},
    };
    for (const Case& c : cases) {
        const hostnet::SearchVerdict v = hostnet::JudgeSearch(c.facts, Language::English);
        EXPECT_EQ(v.failed, c.failed) << c.name;
        if (c.says == nullptr) {
            EXPECT_EQ(v.text, "") << c.name;
        } else {
            EXPECT_NE(v.text.find(c.says), std::string::npos) << c.name << ": " << v.text;
            EXPECT_FALSE(hostnet::JudgeSearch(c.facts, Language::Chinese).text.empty()) << c.name;
        }
    }
}

// The link as the kernel has it now: a peer that goes down takes the
// carrier, an address removed leaves the adapter without one.
TEST(LinkCondition, FollowsCarrierAndAddressOfTheAdapter) {
    RIGSET_NETNS_OR_SKIP(net, netns_fixture::VethPair::Create);
    auto read = [&] {
        hostnet::LinkCondition c;
        net->Host().Run([&] { c = hostnet::ReadLinkCondition(netns_fixture::kHostLink); });
        return c;
    };
    auto wait_for = [&](auto condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition(read()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition(read());
    };
    EXPECT_TRUE(wait_for([](const hostnet::LinkCondition& c) { return c.present && c.up && c.carrier && c.has_ipv4; }));
    ASSERT_EQ(net->Devices().RunProgram({"ip", "link", "set", netns_fixture::kDeviceLink, "down"}), 0);
    EXPECT_TRUE(wait_for([](const hostnet::LinkCondition& c) { return c.up && !c.carrier; }));
    ASSERT_EQ(net->Host().RunProgram({"ip", "address", "flush", "dev", netns_fixture::kHostLink}), 0);
    EXPECT_TRUE(wait_for([](const hostnet::LinkCondition& c) { return !c.has_ipv4; }));
    net->Host().Run([&] { EXPECT_FALSE(hostnet::ReadLinkCondition("nosuch0").present); });
}

}  // namespace
