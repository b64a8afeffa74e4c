// The helper's request reading and its checks of caller and adapter, called
// directly: what the programs send is read back whole, and the judgements
// that need a system state other than the test's (a caller outside the
// group, an adapter that holds the sender address) are shown on made-up
// values.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <linux/rtnetlink.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "helper/net_helper_config.h"
#include "helper/net_helper_request.h"
#include "helper/root_file_trust.h"
#include "platform/helper_process.h"
#include "rigset_test_paths.h"
#include "tests/support/temp_dir.h"

namespace {

namespace nh = platform::net_helper;
using platform::Ipv4;

Ipv4 RequestIp(const char* text) { return *platform::ParseIpv4(text); }

std::variant<nethelper::Request, nethelper::Refusal> Parse(const std::vector<std::string>& texts) {
    std::vector<std::string_view> views(texts.begin(), texts.end());
    return nethelper::ParseRequest(views);
}

TEST(NetHelperRequest, ReadsBothRequestsAsTheClientWritesThem) {
    const auto add = Parse({"add", "7", "198.51.100.1/24"});
    ASSERT_TRUE(std::holds_alternative<nethelper::Request>(add));
    const auto& a = std::get<nethelper::Request>(add);
    EXPECT_EQ(a.command, nethelper::Command::kAddAddress);
    EXPECT_EQ(a.adapter_index, 7);
    EXPECT_EQ(a.address, RequestIp("198.51.100.1"));

    const auto probe = Parse({"probe", "eth0", "0.0.0.0", "192.0.2.10", "10000", "all"});
    ASSERT_TRUE(std::holds_alternative<nethelper::Request>(probe));
    const auto& p = std::get<nethelper::Request>(probe);
    EXPECT_EQ(p.command, nethelper::Command::kArpProbe);
    EXPECT_FALSE(p.adapter_index);
    EXPECT_EQ(p.adapter_name, "eth0");
    EXPECT_EQ(p.source, 0u);
    EXPECT_EQ(p.address, RequestIp("192.0.2.10"));
    EXPECT_EQ(p.timeout, std::chrono::milliseconds(10000));
    EXPECT_TRUE(p.all_answers);
    const auto first = Parse({"probe", "3", "192.0.2.1", "192.0.2.10", "1", "first"});
    ASSERT_TRUE(std::holds_alternative<nethelper::Request>(first));
    EXPECT_FALSE(std::get<nethelper::Request>(first).all_answers);
}

// The group is the one that owns the helper's file, whatever its name.
TEST(NetHelperRequest, CallerMustBeRootOrInTheGroupOfTheHelpersFile) {
    struct Case {
        const char* name;
        platform::NetHelperUser user;
        std::optional<std::uint32_t> group;
        bool allowed;
    } cases[] = {
        {"root", {0, 0, {}, true}, 990, true},
        {"root, the helper's group unknown", {0, 0, {}, true}, std::nullopt, true},
        {"member by supplementary group", {1000, 1000, {24, 990}, true}, 990, true},
        {"member by real group", {1000, 990, {}, true}, 990, true},
        {"outside the group", {1000, 1000, {24, 100}, true}, 990, false},
        {"the helper's group unknown", {1000, 1000, {990}, true}, std::nullopt, false},
        {"nobody", {65534, 65534, {}, true}, 990, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = nethelper::CheckCaller(c.user, c.group);
        EXPECT_EQ(!refused, c.allowed);
        if (refused) {
            EXPECT_EQ(refused->status, nh::kNotPermitted);
            EXPECT_STREQ(refused->message, "refused: caller is neither root nor in the group of the helper");
        }
    }
}

TEST(NetHelperRequest, ProbeSenderMustBeNoneOrHeldByTheAdapter) {
    platform::Ipv4Link eth;
    eth.index = 4;
    eth.name = "eth0";
    eth.up = true;
    eth.addresses = {{RequestIp("192.0.2.1"), 0, 24, 0}, {RequestIp("198.51.100.3"), 0, 24, 0}};
    platform::Ipv4Link other = eth;
    other.index = 5;
    other.name = "eth1";
    other.addresses = {{RequestIp("203.0.113.1"), 0, 24, 0}};
    const std::vector<platform::Ipv4Link> links{eth, other};
    struct Case {
        const char* source;
        int status;  // kDone: accepted
    } cases[] = {
        {"0.0.0.0", nh::kDone},        {"192.0.2.1", nh::kDone},
        {"198.51.100.3", nh::kDone},   {"203.0.113.1", nh::kBadSource},  // another adapter's
        {"192.0.2.2", nh::kBadSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto parsed = Parse({"probe", "4", c.source, "192.0.2.10", "300", "all"});
        ASSERT_TRUE(std::holds_alternative<nethelper::Request>(parsed));
        const auto checked = nethelper::CheckAdapter(std::get<nethelper::Request>(parsed), links);
        if (c.status == nh::kDone) {
            ASSERT_TRUE(std::holds_alternative<platform::Ipv4Link>(checked));
            EXPECT_EQ(std::get<platform::Ipv4Link>(checked).name, "eth0");
        } else {
            ASSERT_TRUE(std::holds_alternative<nethelper::Refusal>(checked));
            EXPECT_EQ(std::get<nethelper::Refusal>(checked).status, c.status);
        }
    }
}

// The free-address checks on a made-up machine: an Ethernet adapter on
// 192.168.2.0/24, a down one holding 10.1.1.1/16; the kernel sends every
// address of the /24 asked about by the main table's default route.
TEST(NetHelperRequest, AnAddressToAddIsHeldByNoInterfaceAndOnNoNetworkOfOne) {
    platform::Ipv4Link eth;
    eth.index = 2;
    eth.up = true;
    eth.addresses = {{RequestIp("192.168.2.1"), 0, 24, 0}};
    platform::Ipv4Link down;
    down.index = 3;
    down.addresses = {{RequestIp("10.1.1.1"), 0, 16, 0}};
    const std::vector<platform::Ipv4Link> links{eth, down};
    const std::vector<platform::RouteLookup> by_default(256, platform::RouteLookup{0, RT_TABLE_MAIN, 0, RTN_UNICAST});
    struct Case {
        const char* address;
        int status;  // kDone: free
    } cases[] = {
        {"192.168.2.1", nh::kAddressHeld},  {"10.1.1.1", nh::kAddressHeld}, {"192.168.2.7", nh::kNetworkOnLink},
        {"10.1.200.7", nh::kNetworkOnLink}, {"192.168.3.1", nh::kDone},     {"10.2.0.1", nh::kDone},
        {"172.21.0.1", nh::kDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto refused = nethelper::CheckAddressFree(RequestIp(c.address), links, by_default);
        EXPECT_EQ(refused ? refused->status : nh::kDone, c.status);
        if (refused) {
            EXPECT_STREQ(refused->message, nh::RefusalMessage(static_cast<nh::Status>(c.status)));
        }
    }
}

// The /24 is taken only where the kernel's lookup of each of its addresses
// ends in the main table's default route, or in no route at all: any other
// route or table (a policy rule's), and a refusing rule or route, refuse it.
TEST(NetHelperRequest, TheNetworkIsTakenOnlyWhereTheKernelRoutesItByTheMainDefaultRoute) {
    const platform::RouteLookup main_default{0, RT_TABLE_MAIN, 0, RTN_UNICAST};
    const platform::RouteLookup no_route{ENETUNREACH, 0, 0, 0};
    struct Case {
        const char* name;
        platform::RouteLookup lookup;  // of one address of the /24, the others by the main default route
        bool free;
    } cases[] = {
        {"main default route", main_default, true},
        {"no route at all", no_route, true},
        {"a default route of another table (a policy rule)", {0, 100, 0, RTN_UNICAST}, false},
        {"a route of the main table to a /16", {0, RT_TABLE_MAIN, 16, RTN_UNICAST}, false},
        {"a host route", {0, RT_TABLE_MAIN, 32, RTN_UNICAST}, false},
        {"a prohibit rule or route", {EACCES, 0, 0, 0}, false},
        {"an unreachable route", {EHOSTUNREACH, 0, 0, 0}, false},
        {"a blackhole route", {EINVAL, 0, 0, 0}, false},
        {"a main default route of another type", {0, RT_TABLE_MAIN, 0, RTN_BLACKHOLE}, false},
        {"the kernel did not answer", {ETIMEDOUT, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<platform::RouteLookup> lookups(256, main_default);
        lookups[130] = c.lookup;
        const auto refused = nethelper::CheckAddressFree(RequestIp("10.9.9.5"), {}, lookups);
        EXPECT_EQ(!refused, c.free);
        if (refused) {
            EXPECT_EQ(refused->status, nh::kNetworkRouted);
        }
    }
    EXPECT_TRUE(nethelper::CheckAddressFree(RequestIp("10.9.9.5"), {}, {}));
}

TEST(NetHelperRequest, PublicNetworksOnlyWhereTheAdministratorAllowsThem) {
    std::size_t bad = 0;
    const std::vector<nethelper::Network> allowed = nethelper::ParseNetworks(
        "# public lab networks\n203.0.113.0/24\n  198.18.0.0/15   # bench\r\n\n"
        "1.2.3.4/24\n100.64.0.0/33\n100.64.0.0\n100.64.0.0/010\nlab\n203.0.113.128/25\n",
        &bad);
    EXPECT_EQ(bad, 5u);
    ASSERT_EQ(allowed.size(), 3u);
    EXPECT_EQ(allowed[0].address, RequestIp("203.0.113.0"));
    EXPECT_EQ(allowed[1].prefix_length, 15);
    struct Case {
        const char* address;
        bool allowed;
    } cases[] = {
        {"10.0.0.1", true},     {"172.16.0.1", true},   {"172.31.255.1", true}, {"192.168.0.1", true},
        {"172.32.0.1", false},  {"192.169.0.1", false}, {"1.1.1.1", false},     {"203.0.113.9", true},
        {"198.19.200.1", true}, {"198.20.0.1", false},  {"1.2.3.9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto refused = nethelper::CheckPrivateOrAllowed(RequestIp(c.address), allowed);
        EXPECT_EQ(!refused, c.allowed);
        if (refused) {
            EXPECT_EQ(refused->status, nh::kPublicNetwork);
        }
    }
}

// A folder of the test's own below the build tree: root owns it and every
// folder above it, and only root may write them (the temporary folder is
// everybody's, so a file there is never the administrator's).
class RootsFolder {
public:
    RootsFolder() {
        std::string pattern = RIGSET_BINARY_DIR "/helper/conf-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~RootsFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    RootsFolder(const RootsFolder&) = delete;
    RootsFolder& operator=(const RootsFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An access ACL as setfacl writes it: the owner rw, the named entries, the
// owning group r, the mask, others r.
struct AclEntry {
    std::uint16_t tag;  // 2 a named user, 8 a named group
    std::uint32_t id;
    std::uint16_t permissions;  // 4 read, 2 write
};
std::string AclAttribute(const std::vector<AclEntry>& named, std::uint16_t mask) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto entry = [&put](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    };
    put(2, 4);
    entry(0x01, 6, 0xFFFFFFFF);
    for (const AclEntry& e : named) {
        if (e.tag == 0x02) entry(e.tag, e.permissions, e.id);
    }
    entry(0x04, 4, 0xFFFFFFFF);
    for (const AclEntry& e : named) {
        if (e.tag == 0x08) entry(e.tag, e.permissions, e.id);
    }
    entry(0x10, mask, 0xFFFFFFFF);
    entry(0x20, 4, 0xFFFFFFFF);
    return bytes;
}
bool SetAcl(const std::filesystem::path& path, const std::string& attribute) {
    if (attribute.empty()) return removexattr(path.c_str(), "system.posix_acl_access") == 0 || errno == ENODATA;
    return setxattr(path.c_str(), "system.posix_acl_access", attribute.data(), attribute.size(), 0) == 0;
}

// The file counts only when root owns it and no one else may write it, by
// its mode or an ACL, nor write or replace a folder above it.
TEST(NetHelperRequest, TheAdministratorsFileIsReadOnlyWhenOnlyRootMayWriteIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file its owner";
    const RootsFolder dir;
    const std::filesystem::path file = dir.path() / "net-helper.conf";
    test_support::WriteFile(file, "203.0.113.0/24\nnot a network\n");
    constexpr std::uint16_t kRead = 4;
    constexpr std::uint16_t kReadWrite = 6;
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::string acl;
        uid_t folder_owner;
        mode_t folder_mode;
        const char* why;  // nullptr: read
    } cases[] = {
        {"root's, 0644", 0, 0, 0644, "", 0, 0755, nullptr},
        {"root's, group root may write", 0, 0, 0664, "", 0, 0755, nullptr},
        {"root's, 0640 for its group", 0, 1000, 0640, "", 0, 0755, nullptr},
        {"another user's", 1000, 0, 0644, "", 0, 0755, "not owned by root"},
        {"others may write", 0, 0, 0646, "", 0, 0755, "writable by others than root"},
        {"another group may write", 0, 1000, 0664, "", 0, 0755, "writable by others than root"},
        {"an ACL lets a user write", 0, 0, 0644, AclAttribute({{0x02, 1000, kReadWrite}}, kReadWrite), 0, 0755,
         "an ACL lets others than root write"},
        {"an ACL lets a group write", 0, 0, 0644, AclAttribute({{0x08, 1000, kReadWrite}}, kReadWrite), 0, 0755,
         "an ACL lets others than root write"},
        {"an ACL lets the owning group write", 0, 1000, 0644, AclAttribute({}, kReadWrite), 0, 0755,
         "writable by others than root"},
        {"an ACL lets a user read", 0, 0, 0644, AclAttribute({{0x02, 1000, kRead}}, kRead), 0, 0755, nullptr},
        {"an ACL's mask takes write away", 0, 0, 0644, AclAttribute({{0x02, 1000, kReadWrite}}, kRead), 0, 0755,
         nullptr},
        {"an ACL lets root write", 0, 0, 0644, AclAttribute({{0x02, 0, kReadWrite}}, kReadWrite), 0, 0755, nullptr},
        {"in a folder another user owns", 0, 0, 0644, "", 1000, 0755, "not owned by root"},
        {"in a folder others may write", 0, 0, 0644, "", 0, 0777, "writable by others than root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        ASSERT_TRUE(SetAcl(file, c.acl)) << errno;
        ASSERT_EQ(chown(dir.path().c_str(), c.folder_owner, 0), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), c.folder_mode), 0);
        const nethelper::AdministratorNetworks read = nethelper::ReadAdministratorNetworks(file.c_str());
        ASSERT_EQ(chown(dir.path().c_str(), 0, 0), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        EXPECT_EQ(read.networks.size(), c.why ? 0u : 1u);
        EXPECT_NE(read.note.find(c.why ? std::string(" ignored: ") + "" : "1 malformed line(s) ignored"),
                  std::string::npos)
            << read.note;
        if (c.why) {
            EXPECT_NE(read.note.find(c.why), std::string::npos) << read.note;
        }
    }
    ASSERT_TRUE(SetAcl(file, ""));
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    const nethelper::AdministratorNetworks missing =
        nethelper::ReadAdministratorNetworks((dir.path() / "missing").c_str());
    EXPECT_TRUE(missing.networks.empty());
    EXPECT_EQ(missing.note, "");
    // A link is not followed.
    std::filesystem::create_symlink(file, dir.path() / "link");
    EXPECT_TRUE(nethelper::ReadAdministratorNetworks((dir.path() / "link").c_str()).networks.empty());
    // A file in the temporary folder, which everybody may write, is nobody's word.
    test_support::TempDir everybodys;
    test_support::WriteFile(everybodys.path() / "net-helper.conf", "203.0.113.0/24\n");
    const nethelper::AdministratorNetworks in_tmp =
        nethelper::ReadAdministratorNetworks((everybodys.path() / "net-helper.conf").c_str());
    EXPECT_TRUE(in_tmp.networks.empty());
    EXPECT_NE(in_tmp.note.find("writable by others than root"), std::string::npos) << in_tmp.note;
}

// An ACL attribute that is not of the kernel's form is no leave to trust.
TEST(NetHelperRequest, AnAclThatCannotBeReadIsAReasonNotToTrust) {
    EXPECT_EQ(nethelper::AclWriters("", 0), "");
    EXPECT_EQ(nethelper::AclWriters(std::string("\x02\0\0\0", 4), 0), "");
    EXPECT_NE(nethelper::AclWriters(std::string("\x01\0\0\0", 4), 0), "");
    EXPECT_NE(nethelper::AclWriters(std::string("\x02\0\0\0\x01\0", 6), 0), "");
}

// The adapters an address may be added to: the kinds the main window offers,
// no port of a bridge or bond, with carrier.
TEST(NetHelperRequest, AnAddressGoesOnlyOnAnOfferedAdapterWithCarrierThatIsNoPort) {
    platform::Ipv4Link base;
    base.index = 7;
    base.name = "eth0";
    base.up = true;
    base.broadcast = true;
    base.ethernet = true;
    base.carrier = true;
    base.addresses = {{RequestIp("192.0.2.1"), 0, 24, 0}};
    struct Case {
        const char* kind;
        int master;
        bool carrier;
        int status;  // kDone: taken
    } cases[] = {
        {"", 0, true, nh::kDone},
        {"veth", 0, true, nh::kDone},
        {"vlan", 0, true, nh::kDone},
        {"", 3, true, nh::kAdapterKind},
        {"veth", 3, true, nh::kAdapterKind},
        {"bridge", 0, true, nh::kAdapterKind},
        {"bond", 0, true, nh::kAdapterKind},
        {"macvlan", 0, true, nh::kAdapterKind},
        {"vxlan", 0, true, nh::kAdapterKind},
        {"tun", 0, true, nh::kAdapterKind},
        {"ifb", 0, true, nh::kAdapterKind},
        {"dummy", 0, true, nh::kAdapterKind},
        {"", 0, false, nh::kUnusableAdapter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " master " + std::to_string(c.master) + (c.carrier ? "" : " no carrier"));
        platform::Ipv4Link link = base;
        link.kind = c.kind;
        link.master = c.master;
        link.carrier = c.carrier;
        const auto parsed = Parse({"add", "7", "10.9.9.5/24"});
        ASSERT_TRUE(std::holds_alternative<nethelper::Request>(parsed));
        const auto checked = nethelper::CheckAdapter(std::get<nethelper::Request>(parsed), {link});
        const auto* refused = std::get_if<nethelper::Refusal>(&checked);
        EXPECT_EQ(refused ? refused->status : nh::kDone, c.status);
        EXPECT_EQ(platform::IsOfferedAdapter(link), c.status != nh::kAdapterKind || c.master != 0);
    }
}

// After the probe the adapter must be the one the checks found, with every
// address it held then.
TEST(NetHelperRequest, TheAdapterMustNotChangeDuringTheProbe) {
    platform::Ipv4Link before;
    before.index = 7;
    before.name = "eth0";
    before.addresses = {{RequestIp("192.0.2.1"), 0, 24, 0}, {RequestIp("198.51.100.1"), 0, 24, 0}};
    platform::Ipv4Link more = before;
    more.addresses.push_back({RequestIp("203.0.113.1"), 0, 24, 0});
    platform::Ipv4Link lost = before;
    lost.addresses.pop_back();
    platform::Ipv4Link renamed = before;
    renamed.name = "eth1";
    platform::Ipv4Link other = before;
    other.index = 8;
    EXPECT_FALSE(nethelper::CheckAdapterUnchanged(before, before));
    EXPECT_FALSE(nethelper::CheckAdapterUnchanged(before, more));
    for (const platform::Ipv4Link& now : {lost, renamed, other}) {
        const auto refused = nethelper::CheckAdapterUnchanged(before, now);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, nh::kUnusableAdapter);
        EXPECT_STREQ(refused->message, "refused: adapter changed during the probe");
    }
}

// Every argument in the log line is one quoted field, whatever it holds.
TEST(NetHelperRequest, TheLogLineQuotesAndEscapesEveryArgument) {
    EXPECT_EQ(platform::HelperCallLine(1000, "add", "a0", "8.8.8.8/24 on eth0: added (index 2)", "refused"),
              "uid 1000 \"add\" \"8.8.8.8/24 on eth0: added (index 2)\" on \"a0\": refused");
    EXPECT_EQ(platform::HelperCallLine(0, "add", "a\"0\\", "1\n2\x7f\xff", "x\ny"),
              "uid 0 \"add\" \"1\\x0a2\\x7f\\xff\" on \"a\\\"0\\\\\": x?y");
    EXPECT_EQ(platform::HelperCallLine(0, "", "", "", "refused"), "uid 0 \"\" \"\" on \"\": refused");
    EXPECT_EQ(platform::HelperCallLine(0, std::string(70, 'a'), "a0", "", "refused"),
              "uid 0 \"" + std::string(64, 'a') + "\"... \"\" on \"a0\": refused");
}

}  // namespace
