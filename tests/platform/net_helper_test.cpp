// The client of the network helper against stand-in helpers (small scripts
// the test writes): its time limit and a stop end the child at once and
// reap it, and an answer that is not of the helper's form is an error. And
// who can run the helper: the group, the file's mode and its capabilities.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>

#include "platform/net_helper.h"
#include "platform/net_helper_access.h"
#include "platform/net_helper_protocol.h"
#include "rigset_test_paths.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace nh = platform::net_helper;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class NetHelperClient : public testing::Test {
protected:
    void TearDown() override { platform::SetNetHelperPath({}); }

    // A stand-in helper: a shell script with the given body.
    fs::path Script(const std::string& name, const std::string& body) {
        fs::path path = dir_.path() / name;
        test_support::WriteFile(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // A stand-in that writes its pid to PidFile() and then sleeps for a
    // minute. The pid is written aside and renamed into place, so a file
    // that exists holds it whole, even when the script is killed meanwhile.
    fs::path SlowScript() {
        const std::string pid = PidFile().string();
        return Script("slow", "echo $$ > " + pid + ".new && /bin/mv " + pid + ".new " + pid + "\nexec /bin/sleep 60");
    }
    fs::path PidFile() const { return dir_.path() / "pid"; }
    pid_t ScriptPid() const { return static_cast<pid_t>(std::stol(test_support::ReadFile(PidFile()))); }

    test_support::TempDir dir_;
};

// Reaped: this process has no child left, running or a zombie.
void ExpectNoChildLeft() {
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(NetHelperClient, TimeLimitKillsAndReapsTheChild) {
    platform::SetNetHelperPath(SlowScript());
    const auto start = Clock::now();
    const platform::NetHelperRun run = platform::RunNetHelper({"add", "1", "198.51.100.1/24"}, milliseconds(500));
    EXPECT_EQ(run.error, ETIMEDOUT);
    EXPECT_GE(Clock::now() - start, milliseconds(500));
    EXPECT_LT(Clock::now() - start, milliseconds(10000));
    // On a busy machine the limit may end the script before it wrote its pid.
    ExpectNoChildLeft();
    if (fs::exists(PidFile())) {
        EXPECT_EQ(kill(ScriptPid(), 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST_F(NetHelperClient, StopKillsAndReapsTheChildAtOnce) {
    platform::SetNetHelperPath(SlowScript());
    platform::StopSource source;
    std::thread stopper([&] {
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (!fs::exists(PidFile()) && Clock::now() < until) std::this_thread::sleep_for(milliseconds(5));
        source.request_stop();
    });
    const auto start = Clock::now();
    platform::ArpProbeRequest r;
    r.interface_index = 1;
    r.target = *platform::ParseIpv4("192.0.2.10");
    r.timeout = milliseconds(10000);
    const platform::ArpProbeResult result = platform::NetHelperArpProbe(r, source.get_token());
    stopper.join();
    EXPECT_EQ(result.code, ECANCELED);
    EXPECT_LT(Clock::now() - start, milliseconds(10000));
    ExpectNoChildLeft();
    ASSERT_TRUE(fs::exists(PidFile()));
    EXPECT_EQ(kill(ScriptPid(), 0), -1);
    EXPECT_EQ(errno, ESRCH);

    // A token already stopped starts nothing.
    EXPECT_EQ(platform::NetHelperAddAddress(1, *platform::ParseIpv4("198.51.100.1"), source.get_token()), ECANCELED);
}

TEST_F(NetHelperClient, AnAnswerNotOfTheHelpersFormIsAnError) {
    struct Case {
        const char* name;
        std::string body;
        int add;    // NetHelperAddAddress
        int probe;  // NetHelperArpProbe's code
    } cases[] = {
        {"added", "printf 'added\\n'", 0, EPROTO},
        {"no answer", "printf 'answers 0\\n'", EPROTO, platform::kArpNoAnswer},
        {"one station", "printf 'answers 1\\nmac 02:00:00:00:00:0A\\n'", EPROTO, platform::kArpAnswered},
        {"kernel error", "printf 'error 17\\n'; exit 1", EEXIST, EEXIST},
        {"refused caller", "echo refused >&2; exit 10", EPERM, EPERM},
        {"unknown adapter", "exit 8", ENODEV, ENODEV},
        {"adapter down", "exit 9", ENETDOWN, ENETDOWN},
        {"bad input", "exit 4", EINVAL, EINVAL},
        {"unknown status", "exit 77", EPROTO, EPROTO},
        {"killed", "kill -9 $$", EIO, EIO},
        {"nothing", "exit 0", EPROTO, EPROTO},
        {"no newline", "printf 'added'", EPROTO, EPROTO},
        {"trailing text", "printf 'added\\nadded\\n'", EPROTO, EPROTO},
        {"too few stations", "printf 'answers 2\\nmac 02:00:00:00:00:0A\\n'", EPROTO, EPROTO},
        {"too many stations", "printf 'answers 1\\nmac 02:00:00:00:00:0A\\nmac 02:00:00:00:00:0B\\n'", EPROTO, EPROTO},
        {"lower-case mac", "printf 'answers 1\\nmac 02:00:00:00:00:0a\\n'", EPROTO, EPROTO},
        {"count past the limit", "printf 'answers 33\\n'", EPROTO, EPROTO},
        {"leading zero", "printf 'answers 01\\nmac 02:00:00:00:00:0A\\n'", EPROTO, EPROTO},
        {"error zero", "printf 'error 0\\n'; exit 1", EPROTO, EPROTO},
        {"error without status", "printf 'error 17\\n'", EPROTO, EPROTO},
        {"endless output", "exec /bin/cat /dev/zero", EPROTO, EPROTO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SetNetHelperPath(Script("helper", c.body));
        EXPECT_EQ(platform::NetHelperAddAddress(1, *platform::ParseIpv4("198.51.100.1")), c.add);
        platform::ArpProbeRequest r;
        r.interface_index = 1;
        r.target = *platform::ParseIpv4("192.0.2.10");
        const platform::ArpProbeResult result = platform::NetHelperArpProbe(r);
        EXPECT_EQ(result.code, c.probe);
        if (c.probe == platform::kArpAnswered) {
            ASSERT_EQ(result.answers.size(), 1u);
            EXPECT_EQ(result.answers[0], (platform::MacAddress{0x02, 0, 0, 0, 0, 0x0A}));
        }
    }
    platform::SetNetHelperPath(dir_.path() / "missing");
    EXPECT_NE(platform::NetHelperAddAddress(1, *platform::ParseIpv4("198.51.100.1")), 0);
}

TEST_F(NetHelperClient, TheHelperGetsAFixedArgumentListAndAnEmptyEnvironment) {
    const fs::path seen = dir_.path() / "seen";
    platform::SetNetHelperPath(Script(
        "helper", "{ echo \"$0|$*\"; /usr/bin/env; ls /proc/$$/fd; } > " + seen.string() + "\nprintf 'added\\n'"));
    ASSERT_EQ(platform::NetHelperAddAddress(7, *platform::ParseIpv4("198.51.100.1")), 0);
    const std::string text = test_support::ReadFile(seen);
    // The shell's own variables aside, nothing of the caller's environment.
    EXPECT_NE(text.find("|add 7 198.51.100.1/24\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("HOME="), std::string::npos) << text;
    EXPECT_EQ(text.find("QT_QPA_PLATFORM="), std::string::npos) << text;
}

// The capability set of a file as the kernel stores it (revision 2):
// magic with the effective flag, then permitted and inheritable words.
std::string FileCaps(std::uint32_t permitted, bool effective) {
    const std::uint32_t magic = 0x02000000u | (effective ? 1u : 0u);
    std::array<std::uint32_t, 5> words{magic, permitted, 0, 0, 0};
    return std::string(reinterpret_cast<const char*>(words.data()), sizeof words);
}

TEST(NetHelperAccess, WhoCanRunTheHelper) {
    test_support::TempDir dir;
    const fs::path helper = dir.path() / nh::kProgramName;
    test_support::WriteFile(helper, "");
    constexpr std::uint32_t kGroup = 4242;
    ASSERT_EQ(chown(helper.c_str(), 0, kGroup), 0);
    constexpr std::uint32_t kBoth = (1u << 12) | (1u << 13);
    auto set = [&](mode_t mode, const std::string& caps) {
        ASSERT_EQ(chmod(helper.c_str(), mode), 0);
        if (caps.empty()) {
            (void)removexattr(helper.c_str(), "security.capability");
        } else {
            ASSERT_EQ(setxattr(helper.c_str(), "security.capability", caps.data(), caps.size(), 0), 0);
        }
    };
    const platform::NetHelperUser member{1000, 1000, {24, kGroup}, true};
    const platform::NetHelperUser outsider{1000, 1000, {24}, true};
    const platform::NetHelperUser root{0, 0, {}, true};
    platform::NetHelperUser member_bounded = member;
    member_bounded.rights_in_bounding_set = false;
    platform::NetHelperUser root_bounded = root;
    root_bounded.rights_in_bounding_set = false;
    struct Case {
        const char* name;
        mode_t mode;
        std::string caps;
        platform::NetHelperUser user;
        bool can;
    } cases[] = {
        {"member, installed with both rights permitted", 0750, FileCaps(kBoth, false), member, true},
        {"member, both rights permitted and effective", 0750, FileCaps(kBoth, true), member, true},
        {"a user outside the group", 0750, FileCaps(kBoth, true), outsider, false},
        {"outside the group, even where others may execute", 0755, FileCaps(kBoth, true), outsider, false},
        {"member, no file capabilities", 0750, "", member, false},
        {"member, CAP_NET_RAW missing", 0750, FileCaps(1u << 12, false), member, false},
        {"member, group may not execute", 0740, FileCaps(kBoth, true), member, false},
        {"member, rights outside the bounding set", 0750, FileCaps(kBoth, true), member_bounded, false},
        {"root", 0750, "", root, true},
        {"root, rights outside the bounding set", 0750, "", root_bounded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(c.mode, c.caps);
        EXPECT_EQ(platform::CanRunNetHelper(c.user, helper), c.can);
    }
    EXPECT_FALSE(platform::CanRunNetHelper(root, dir.path() / "missing"));
    EXPECT_FALSE(platform::CanRunNetHelper(root, dir.path()));
    EXPECT_FALSE(platform::CanRunNetHelper(root, {}));
}

// Installed, the helper is in libexec/rigset beside bin; in a build tree, in
// the build folder's helper/ (the nearest folder above with CMakeCache.txt).
TEST(NetHelperAccess, TheHelperStandsBesideTheInstalledOrBuiltProgram) {
    test_support::TempDir dir;
    const fs::path root = dir.path();
    fs::create_directories(root / "usr" / "bin");
    fs::create_directories(root / "usr" / "libexec" / "rigset");
    EXPECT_EQ(platform::NetHelperPathBeside(root / "usr" / "bin" / "rigset"), fs::path());
    test_support::WriteFile(root / "usr" / "libexec" / "rigset" / nh::kProgramName, "");
    EXPECT_EQ(platform::NetHelperPathBeside(root / "usr" / "bin" / "rigset"),
              root / "usr" / "libexec" / "rigset" / nh::kProgramName);

    const fs::path build = root / "build";
    fs::create_directories(build / "cli");
    fs::create_directories(build / "helper");
    test_support::WriteFile(build / "helper" / nh::kProgramName, "");
    // Not a build tree without its cache file.
    EXPECT_EQ(platform::NetHelperPathBeside(build / "cli" / "rigset-cli"), fs::path());
    test_support::WriteFile(build / "CMakeCache.txt", "");
    EXPECT_EQ(platform::NetHelperPathBeside(build / "cli" / "rigset-cli"), build / "helper" / nh::kProgramName);
    EXPECT_EQ(platform::NetHelperPathBeside(build / "tests" / "app" / "main_window_tests"),
              build / "helper" / nh::kProgramName);
}

// The program finds the helper of its build tree without being told.
TEST(NetHelperAccess, FindsTheHelperOfTheBuildTree) {
    platform::SetNetHelperPath({});
    EXPECT_EQ(fs::canonical(platform::NetHelperPath()), fs::canonical(RIGSET_BINARY_DIR "/helper/rigset-net-helper"));
}

}  // namespace
