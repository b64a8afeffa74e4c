#include "platform/capabilities.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <linux/capability.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint64_t Bit(int cap) { return std::uint64_t{1} << cap; }
constexpr std::uint64_t kNet = Bit(CAP_NET_ADMIN) | Bit(CAP_NET_RAW);
constexpr uid_t kNobody = 65534;

// The sets of the calling thread as the kernel shows them in
// /proc/thread-self/status.
struct StatusSets {
    std::uint64_t inh = 0, prm = 0, eff = 0, bnd = 0, amb = 0;
};

StatusSets ReadStatus() {
    StatusSets sets;
    std::ifstream status("/proc/thread-self/status");
    std::string line;
    while (std::getline(status, line)) {
        const std::pair<const char*, std::uint64_t*> fields[] = {{"CapInh:", &sets.inh},
                                                                 {"CapPrm:", &sets.prm},
                                                                 {"CapEff:", &sets.eff},
                                                                 {"CapBnd:", &sets.bnd},
                                                                 {"CapAmb:", &sets.amb}};
        for (const auto& [name, value] : fields)
            if (line.rfind(name, 0) == 0) *value = std::strtoull(line.c_str() + std::strlen(name), nullptr, 16);
    }
    return sets;
}

bool SetSets(std::uint64_t effective, std::uint64_t permitted, std::uint64_t inheritable) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> data{};
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto shift = static_cast<int>(32 * i);
        data[i] = {static_cast<std::uint32_t>(effective >> shift), static_cast<std::uint32_t>(permitted >> shift),
                   static_cast<std::uint32_t>(inheritable >> shift)};
    }
    return syscall(SYS_capset, &header, data.data()) == 0;
}

// How the process was started: a user and the sets it was given.
struct Start {
    const char* name;
    uid_t uid;
    std::uint64_t effective, permitted, inheritable, ambient;
};

// What a child started that way reports after the drop.
struct Outcome {
    platform::CapabilityDrop drop;
    StatusSets after;
    std::string error;
};

// Runs the start and the drop in a child process, whose capabilities alone
// change; the child reports through a pipe.
// With thread_before, a second thread, started before the drop, waits
// until the drop is over.
Outcome RunInChild(const Start& start, std::uint64_t keep, bool thread_before = false) {
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0) {
        outcome.error = "pipe";
        return outcome;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const auto fail = [&](const char* what) {
            (void)!write(fds[1], what, std::strlen(what));
            _exit(2);
        };
        if (start.uid != 0) {
            // Root's permitted set survives the change of user; the given sets
            // are then made from it.
            if (prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) fail("keepcaps");
            if (setgroups(0, nullptr) != 0 || setresgid(start.uid, start.uid, start.uid) != 0 ||
                setresuid(start.uid, start.uid, start.uid) != 0)
                fail("user");
            if (!SetSets(start.effective, start.permitted, start.inheritable)) fail("capset");
            for (int cap = 0; cap < 64; ++cap)
                if ((start.ambient & Bit(cap)) != 0 && prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, cap, 0, 0) != 0)
                    fail("ambient");
        }
        int waits[2];
        if (pipe(waits) != 0) fail("pipe");
        std::thread other;
        if (thread_before) {
            other = std::thread([&] {
                char c = 0;
                (void)!read(waits[0], &c, 1);
            });
        }
        const platform::CapabilityDrop drop = platform::DropCapabilitiesOfUser(keep);
        const StatusSets after = ReadStatus();
        (void)!write(waits[1], "x", 1);
        if (other.joinable()) other.join();
        std::ostringstream report;
        report << std::hex << "ok " << drop.held << ' ' << drop.dropped << ' ' << drop.bounding_narrowed << ' '
               << after.inh << ' ' << after.prm << ' ' << after.eff << ' ' << after.bnd << ' ' << after.amb;
        const std::string text = report.str();
        (void)!write(fds[1], text.data(), text.size());
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream in(text);
    std::string word;
    in >> word;
    if (word != "ok") {
        outcome.error = "the child failed at: " + text;
        return outcome;
    }
    in >> std::hex >> outcome.drop.held >> outcome.drop.dropped >> outcome.drop.bounding_narrowed >>
        outcome.after.inh >> outcome.after.prm >> outcome.after.eff >> outcome.after.bnd >> outcome.after.amb;
    return outcome;
}

// True under CI=true, where a test must not skip.
bool InCi() {
    const char* ci = std::getenv("CI");  // NOLINT(concurrency-mt-unsafe): the test starts no thread
    return ci && std::string(ci) == "true";
}

// Setting up the starts needs root; CI runs as root and must not skip.
#define REQUIRE_ROOT()                                                                  \
    if (geteuid() != 0) {                                                               \
        if (InCi()) FAIL() << "CI runs the tests as root";                              \
        GTEST_SKIP() << "needs root to give a process capabilities under another user"; \
    }

TEST(DropCapabilitiesOfUser, EveryUserButRootEndsWithoutCapabilities) {
    REQUIRE_ROOT();
    const StatusSets root = ReadStatus();
    const std::uint64_t setpcap = Bit(CAP_SETPCAP);
    struct Case {
        Start start;
        bool held;
        // The bounding set afterwards: the kept capabilities when the start
        // allowed changing it, else as it was.
        bool narrowed;
    };
    const Case cases[] = {
        {{"file capabilities", kNobody, kNet, kNet, 0, 0}, true, false},
        {{"file capabilities with CAP_SETPCAP", kNobody, kNet | setpcap, kNet | setpcap, 0, 0}, true, true},
        {{"CAP_SETPCAP permitted, not effective", kNobody, 0, kNet | setpcap, 0, 0}, true, true},
        {{"inheritable only", kNobody, 0, 0, kNet, 0}, true, false},
        {{"ambient from the parent", kNobody, kNet, kNet, kNet, kNet}, true, false},
        {{"no capability", kNobody, 0, 0, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.name);
        const Outcome outcome = RunInChild(c.start, kNet);
        ASSERT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.drop.held, c.held);
        EXPECT_TRUE(outcome.drop.dropped);
        EXPECT_EQ(outcome.after.eff, 0u);
        EXPECT_EQ(outcome.after.prm, 0u);
        EXPECT_EQ(outcome.after.inh, 0u);
        EXPECT_EQ(outcome.after.amb, 0u);
        if (c.narrowed) {
            EXPECT_TRUE(outcome.drop.bounding_narrowed);
            EXPECT_EQ(outcome.after.bnd, kNet);
        } else {
            EXPECT_EQ(outcome.after.bnd, root.bnd);
            if (c.held) {
                EXPECT_FALSE(outcome.drop.bounding_narrowed);
            }
        }
    }
}

// Capabilities belong to a thread: one started before the drop keeps its
// sets, and the drop reports that it failed.
TEST(DropCapabilitiesOfUser, FailsWhileAnEarlierThreadHoldsCapabilities) {
    REQUIRE_ROOT();
    const Outcome outcome = RunInChild({"thread before", kNobody, kNet, kNet, 0, 0}, kNet, true);
    ASSERT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.drop.held);
    EXPECT_FALSE(outcome.drop.dropped);
    // The calling thread has none left.
    EXPECT_EQ(outcome.after.eff, 0u);
    EXPECT_EQ(outcome.after.prm, 0u);
}

TEST(DropCapabilitiesOfUser, RootKeepsItsRights) {
    REQUIRE_ROOT();
    const StatusSets root = ReadStatus();
    const Outcome outcome = RunInChild({"root", 0, 0, 0, 0, 0}, kNet);
    ASSERT_EQ(outcome.error, "");
    EXPECT_FALSE(outcome.drop.held);
    EXPECT_EQ(outcome.after.eff, root.eff);
    EXPECT_EQ(outcome.after.prm, root.prm);
    EXPECT_EQ(outcome.after.bnd, root.bnd);
}

TEST(ReadCapabilities, MatchesTheKernelsReport) {
    const platform::CapabilitySets sets = platform::ReadCapabilities();
    const StatusSets status = ReadStatus();
    EXPECT_EQ(sets.effective, status.eff);
    EXPECT_EQ(sets.permitted, status.prm);
    EXPECT_EQ(sets.inheritable, status.inh);
    EXPECT_EQ(sets.ambient, status.amb);
    EXPECT_EQ(sets.bounding, status.bnd);
}

}  // namespace
