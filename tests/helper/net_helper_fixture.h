#pragma once

// The network helper's tests in a network namespace of their own: the
// helper copied with the rights and group the package gives it, and a lab
// (netns_fixture::VethPair, adapter rig0 holding 192.0.2.1/24) in which the
// helper runs through its client or as a program started directly, always
// in a child process inside the test's HelperSandbox (its own system log,
// lock file and configuration).

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ipv4_interfaces.h"
#include "platform/net_helper.h"
#include "platform/net_helper_protocol.h"
#include "rigset_test_paths.h"
#include "tests/fakes/netns/netns_gtest.h"
#include "tests/helper/net_helper_sandbox.h"
#include "tests/support/temp_dir.h"

namespace net_helper_test {

namespace nh = platform::net_helper;
using platform::Ipv4;
using std::chrono::milliseconds;

inline Ipv4 Ip(const char* text) { return *platform::ParseIpv4(text); }

namespace fs = std::filesystem;

inline constexpr const char* kHelper = RIGSET_BINARY_DIR "/helper/rigset-net-helper";
// The same helper, reading the administrator's file at
// HelperSandbox::ConfigFile().
inline constexpr const char* kConfigSeamHelper = RIGSET_BINARY_DIR "/helper/rigset-net-helper-config-seam";
// Where that helper also appends each line it logs.
inline constexpr const char* kLogCopy = RIGSET_BINARY_DIR "/helper/net-helper-test.log";
inline constexpr uid_t kNobody = 65534;
// The group the tests give their helper copies and the lock file: the
// helper trusts its file's group, whatever its name.
inline constexpr gid_t kHelperGroup = 4242;

// The helper copied into a folder of its own in a sandbox's /var/lib, which
// every user can reach there wherever the test's files lie: owned by root
// and `group`, with `mode`.
class HelperCopy {
public:
    HelperCopy(const HelperSandbox& sandbox, gid_t group, mode_t mode) {
        std::string folder = sandbox.VarLib() + "/helper-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr || chmod(folder.c_str(), 0755) != 0) return;
        path_ = fs::path(folder) / nh::kProgramName;
        seen_ = fs::path("/var/lib") / fs::path(folder).filename() / nh::kProgramName;
        fs::copy_file(kHelper, path_);
        ok_ = chown(path_.c_str(), 0, group) == 0 && chmod(path_.c_str(), mode) == 0;
    }
    bool Ok() const { return ok_; }
    // The copy as the test sees it, and as a program in the sandbox does.
    fs::path path() const { return path_; }
    fs::path seen() const { return seen_; }
    // File capabilities as setcap writes them, e.g. "cap_net_admin,cap_net_raw+p".
    bool SetCapabilities(const char* text) const {
        cap_t caps = cap_from_text(text);
        if (caps == nullptr) return false;
        const bool set = cap_set_file(path().c_str(), caps) == 0;
        (void)cap_free(caps);
        return set;
    }

private:
    fs::path path_;
    fs::path seen_;
    bool ok_ = false;
};

class NetHelperTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetNetHelperPath(kHelper);
        std::string error;
        net_ = netns_fixture::VethPair::Create(&error);
        RIGSET_NETNS_REQUIRE(net_, error);
        // A second adapter that stays down.
        ASSERT_TRUE(net_->Host().AddVethPair("idle0", net_->Host(), "idle1", &error)) << error;
        sandbox_ = std::make_unique<HelperSandbox>(kHelperGroup);
        ASSERT_TRUE(sandbox_->Ok());
    }
    void TearDown() override { platform::SetNetHelperPath({}); }

    // Runs `fn` in a child process in the sandbox and the host namespace,
    // as `uid` with the groups given: the text it returns ("child failed"
    // when the child could not be set up).
    template <class F>
    std::string InChild(uid_t uid, const std::vector<gid_t>& groups, F&& fn) {
        return sandbox_->InChild([&] {
            platform::NetNamespace::Scope scope(net_->Host());
            if (!scope.Entered() || setgroups(groups.size(), groups.data()) != 0 || setresgid(uid, uid, uid) != 0 ||
                setresuid(uid, uid, uid) != 0) {
                _exit(201);
            }
            return fn();
        });
    }

    // Runs `program` through its client as `uid` with the groups given: the
    // helper's exit status and standard error as the client read them ("-1 "
    // when it could not run).
    std::string RunAs(const fs::path& program, uid_t uid, const std::vector<gid_t>& groups,
                      const std::vector<std::string>& arguments) {
        return InChild(uid, groups, [&] {
            platform::SetNetHelperPath(program);
            const platform::NetHelperRun run = platform::RunNetHelper(arguments, milliseconds(30000));
            return std::to_string(run.status) + " " + run.errors;
        });
    }

    // Runs a program (iproute2) in the host namespace.
    void HostCommand(const std::vector<std::string>& argv) {
        std::string line;
        for (const std::string& a : argv) line += a + " ";
        ASSERT_EQ(net_->Host().RunProgram(argv), 0) << line;
    }

    template <class F>
    void InHost(F&& fn) {
        platform::NetNamespace::Scope scope(net_->Host());
        ASSERT_TRUE(scope.Entered());
        fn();
    }

    // Runs the helper the client is set to (SetNetHelperPath) as root.
    platform::NetHelperRun Run(const std::vector<std::string>& arguments) {
        const fs::path program = platform::NetHelperPath();
        const std::string report = InChild(0, {}, [&] {
            platform::SetNetHelperPath(program);
            const platform::NetHelperRun run = platform::RunNetHelper(arguments, milliseconds(30000));
            return std::to_string(run.error) + " " + std::to_string(run.status) + " " +
                   std::to_string(run.output.size()) + " " + run.output + run.errors;
        });
        platform::NetHelperRun run;
        std::size_t at = 0;
        std::size_t output = 0;
        if (std::sscanf(report.c_str(), "%d %d %zu %zn", &run.error, &run.status, &output, &at) < 3 ||
            at + output > report.size()) {
            run.error = EPROTO;
            run.errors = report;
            return run;
        }
        run.output = report.substr(at, output);
        run.errors = report.substr(at + output);
        return run;
    }

    // A client call in the sandbox as root, such as NetHelperAddAddress: its
    // result.
    template <class F>
    int Client(F&& fn) {
        const fs::path program = platform::NetHelperPath();
        const std::string report = InChild(0, {}, [&] {
            platform::SetNetHelperPath(program);
            return std::to_string(fn());
        });
        try {
            return std::stoi(report);
        } catch (...) {
            ADD_FAILURE() << report;
            return -1;
        }
    }

    int HostLinkIndex() {
        int index = 0;
        InHost([&] { index = platform::InterfaceIndexOfAddress(net_->HostAddress()); });
        return index;
    }

    bool HostHolds(Ipv4 address, int* prefix = nullptr, Ipv4* broadcast = nullptr) {
        bool found = false;
        InHost([&] {
            std::vector<platform::Ipv4Link> links;
            ASSERT_EQ(platform::ListIpv4Links(links), 0);
            for (const auto& l : links) {
                for (const auto& a : l.addresses) {
                    if (a.address != address) continue;
                    found = true;
                    if (prefix) *prefix = a.prefix_length;
                    if (broadcast) *broadcast = a.broadcast;
                }
            }
        });
        return found;
    }

    // How Start runs a program: as whom, with what environment, standard
    // output and error (-1: /dev/null), file size limit, descriptor limit
    // (0: the test's), in which sandbox (nullptr: the test's own).
    struct Launch {
        uid_t uid = 0;
        std::vector<gid_t> groups;
        std::vector<std::string> environment;
        int out = -1;
        int err = -1;
        bool no_file_size = false;
        rlim_t descriptors = 0;
        const HelperSandbox* sandbox = nullptr;
    };

    // Starts `program` with `arguments` in the host namespace; its process.
    pid_t Start(const fs::path& program, const std::vector<std::string>& arguments, const Launch& launch) {
        std::vector<std::string> texts{program.string()};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& t : texts) argv.push_back(t.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = launch.environment;
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        const HelperSandbox& sandbox = launch.sandbox != nullptr ? *launch.sandbox : *sandbox_;
        const pid_t child = fork();
        if (child != 0) return child;
        if (!sandbox.Enter()) _exit(203);
        const int null = open("/dev/null", O_RDWR);
        platform::NetNamespace::Scope scope(net_->Host());
        if (null < 0 || !scope.Entered() || dup2(launch.out >= 0 ? launch.out : null, 1) != 1 ||
            dup2(launch.err >= 0 ? launch.err : null, 2) != 2 || dup2(null, 0) != 0)
            _exit(201);
        if (launch.no_file_size) {
            const rlimit none{0, 0};
            if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(201);
        }
        if (launch.descriptors != 0) {
            const rlimit few{launch.descriptors, launch.descriptors};
            if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(201);
        }
        if (setgroups(launch.groups.size(), launch.groups.data()) != 0 ||
            setresgid(launch.uid, launch.uid, launch.uid) != 0 || setresuid(launch.uid, launch.uid, launch.uid) != 0)
            _exit(201);
        // Only the standard streams, as a shell passes them: the test
        // runner's own descriptors would count against a descriptor limit.
        (void)syscall(SYS_close_range, 3U, ~0U, 0U);
        execve(texts[0].c_str(), argv.data(), envp.data());
        _exit(202);
    }

    // Waits for a started program: its exit status, or minus the signal
    // that ended it.
    static int Wait(pid_t child) {
        int status = 0;
        if (waitpid(child, &status, 0) != child) return -1000;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    // Which of `addresses` the host's adapters hold.
    int HostHoldsCount(const std::vector<const char*>& addresses) {
        int held = 0;
        for (const char* a : addresses) held += HostHolds(Ip(a)) ? 1 : 0;
        return held;
    }

    std::unique_ptr<netns_fixture::VethPair> net_;
    std::unique_ptr<HelperSandbox> sandbox_;
};

}  // namespace net_helper_test
