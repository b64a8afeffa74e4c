// The program itself, started by an unprivileged user from a copy that has
// file capabilities: Qt loads the plugins the user names (through
// QT_PLUGIN_PATH, -style, QT_STYLE_OVERRIDE), and those find every thread of
// the process without a capability, from their loading on. Also the command
// line it answers without a display.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <map>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "rigset_test_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const fs::path kProgram = RIGSET_BINARY_DIR "/app/rigset";
const fs::path kPlugins = RIGSET_BINARY_DIR "/tests/app/probe_plugin";
constexpr const char* kDropLine = "rigset: gave up the capabilities it was started with\n";

struct Outcome {
    int status = -1;  // the exit status, or -1 when the program did not end normally
    std::string out, err;
};

// How the program is started.
struct Start {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    uid_t uid = 0;
    bool own_user = true;      // as the test's user; else as `uid`
    bool own_network = false;  // in a network namespace of its own
    // A folder the program sees at kView, in a mount namespace of its own
    // whose /tmp is a fresh file system every user may enter: another user
    // reaches the folder there wherever it lies (a temporary folder only
    // root may enter, for one). Empty: the program sees the files as they
    // lie.
    fs::path view;
};

// Where a started program sees Start::view.
const fs::path kView = "/tmp/rigset-view";

// The argument vector of execve: the words, then a null pointer.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& w : words) pointers.push_back(w.data());
    pointers.push_back(nullptr);
    return pointers;
}

// True under CI=true, where a test must not skip.
bool InCi() {
    const char* ci = std::getenv("CI");  // NOLINT(concurrency-mt-unsafe): the test starts no thread
    return ci && std::string(ci) == "true";
}

// Runs `program` with exactly the given environment (no DISPLAY, no
// WAYLAND_DISPLAY unless given), its output in files of `dir`, and waits up
// to a generous deadline; a program still running then is killed.
Outcome RunProgram(const fs::path& program, const Start& start, const fs::path& dir) {
    Outcome run;
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), start.args.begin(), start.args.end());
    std::vector<char*> argv = Pointers(words);
    std::vector<std::string> vars;
    vars.reserve(start.env.size() + 4);
    for (const auto& [name, value] : start.env) vars.push_back(std::string(name).append("=").append(value));
    // The sanitizers' settings of the test run reach the program.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): the test starts no thread
        if (const char* value = std::getenv(name); value && !start.env.count(name))
            vars.push_back(std::string(name).append("=").append(value));
    }
    std::vector<char*> envp = Pointers(vars);

    // The view is opened in the child's own mount namespace, which a bind
    // mount's source must lie in, at a descriptor number known before.
    constexpr int kViewFd = 100;
    const std::string view_source = "/proc/self/fd/" + std::to_string(kViewFd);
    // The program's folder, as it sees it.
    const fs::path cwd = start.view.empty() ? dir : kView / dir.lexically_relative(start.view);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        if (start.own_network && unshare(CLONE_NEWNET) != 0) _exit(120);
        if (!start.view.empty() &&
            (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             dup3(open(start.view.c_str(), O_PATH | O_CLOEXEC), kViewFd, O_CLOEXEC) != kViewFd ||
             mount("tmpfs", "/tmp", "tmpfs", 0, "mode=0755") != 0 || mkdir(kView.c_str(), 0755) != 0 ||
             mount(view_source.c_str(), kView.c_str(), nullptr, MS_BIND, nullptr) != 0))
            _exit(124);
        // The folder is entered with the test's rights.
        if (chdir(cwd.c_str()) != 0) _exit(122);
        if (!start.own_user) {
            if (setgroups(0, nullptr) != 0 || setresgid(start.uid, start.uid, start.uid) != 0 ||
                setresuid(start.uid, start.uid, start.uid) != 0)
                _exit(121);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(123);
    }
    close(out_fd);
    close(err_fd);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = test_support::ReadFile(out);
    run.err = test_support::ReadFile(err);
    return run;
}

// The environment of a start without a display.
std::map<std::string, std::string> BareEnvironment(const fs::path& home) {
    return {{"PATH", "/usr/bin:/bin"},          {"HOME", home.string()},
            {"XDG_CONFIG_HOME", home.string()}, {"XDG_STATE_HOME", home.string()},
            {"XDG_RUNTIME_DIR", home.string()}, {"LANG", "C.UTF-8"}};
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    test_support::TempDir dir;
    Start start;
    start.env = BareEnvironment(dir.path());

    start.args = {"--version"};
    Outcome run = RunProgram(kProgram, start, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "rigset " RIGSET_VERSION "\n");

    for (const char* help : {"--help", "-h"}) {
        start.args = {help};
        run = RunProgram(kProgram, start, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("Usage: rigset [options]\n", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
    }

    // Qt's own options are known, with and without a value after "=".
    start.args = {"-platform", "offscreen", "-style=Fusion", "--reverse", "--version"};
    run = RunProgram(kProgram, start, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "rigset " RIGSET_VERSION "\n");
}

TEST(CommandLine, AnErrorEndsWithoutADisplay) {
    test_support::TempDir dir;
    Start start;
    start.env = BareEnvironment(dir.path());
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--no-such-option"}, "Unknown option 'no-such-option'"},
        {{"-x"}, "Unknown option 'x'"},
        {{"-platform"}, "Missing value after '-platform'"},
        {{"--version=2"}, "Unexpected value after '--version'"},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(args.front());
        start.args = args;
        const Outcome run = RunProgram(kProgram, start, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(error), std::string::npos) << run.err;
    }
}

TEST(CommandLine, APlatformThatIsNotInstalledIsSaidNotAnAbort) {
    test_support::TempDir dir;
    Start start;
    start.env = BareEnvironment(dir.path());
    start.env["QT_QPA_PLATFORM"] = "nosuch";
    Outcome run = RunProgram(kProgram, start, dir.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("rigset: no Qt platform plugin is installed for \"nosuch\" (named by QT_QPA_PLATFORM)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("offscreen"), std::string::npos) << "the installed ones are listed: " << run.err;

    // The option names the platform the user wants over the variable.
    start.args = {"-platform", "nosuch-either"};
    start.env["QT_QPA_PLATFORM"] = "offscreen";
    run = RunProgram(kProgram, start, dir.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("\"nosuch-either\" (named by -platform)"), std::string::npos) << run.err;
}

// Giving a file capabilities and starting the program in a network namespace
// of its own (it may search the network at start) need root; CI runs as root
// and must not skip.
#define REQUIRE_ROOT()                                                   \
    if (geteuid() != 0) {                                                \
        if (InCi()) FAIL() << "CI runs the tests as root";               \
        GTEST_SKIP() << "needs root for setcap and a network namespace"; \
    }

// The lines of the probe plugins' file: its records by plugin and moment.
struct ThreadSets {
    std::string inh, prm, eff, bnd, amb;
};
struct Records {
    std::map<std::string, std::vector<ThreadSets>> threads;  // "image load" -> every thread
    std::map<std::string, std::string> platform;             // "image" -> "offscreen"
};

Records ReadRecords(const fs::path& file) {
    Records records;
    std::istringstream in(test_support::ReadFile(file));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string plugin, moment;
        words >> plugin >> moment;
        if (moment == "platform") {
            words >> records.platform[plugin];
            continue;
        }
        std::string tid;
        ThreadSets sets;
        words >> tid >> sets.inh >> sets.prm >> sets.eff >> sets.bnd >> sets.amb;
        records.threads[plugin.append(" ").append(moment)].push_back(sets);
    }
    return records;
}

// The program and the probe plugins copied into a fresh folder that every
// user can read, the folder for the probe's file and the home writable by
// the unprivileged user.
class Copy {
public:
    Copy() {
        const fs::path& root = dir_.path();
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::copy_file(kProgram, program());
        for (const char* sub : {"imageformats", "styles"}) {
            fs::create_directories(plugins() / sub);
            fs::copy(kPlugins / sub, plugins() / sub, fs::copy_options::recursive);
        }
        fs::create_directories(home());
        if (chown(home().c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown");
    }
    fs::path dir() const { return dir_.path(); }
    fs::path program() const { return dir_.path() / "rigset"; }
    fs::path plugins() const { return dir_.path() / "plugins"; }
    fs::path home() const { return dir_.path() / "home"; }
    fs::path probe_file() const { return home() / "probe.txt"; }
    // `path`, a file of the copy, where a program started with the copy as
    // its Start::view sees it.
    fs::path Seen(const fs::path& path) const { return kView / path.lexically_relative(dir_.path()); }

    // The environment of a start on Qt's offscreen platform with the probe
    // plugins on the plugin path; `viewed`: as a program started with the
    // copy as its Start::view sees them.
    std::map<std::string, std::string> Environment(bool viewed = false) const {
        const auto at = [&](const fs::path& path) { return viewed ? Seen(path) : path; };
        auto env = BareEnvironment(at(home()));
        env["QT_PLUGIN_PATH"] = at(plugins()).string();
        env["RIGSET_PROBE_FILE"] = at(probe_file()).string();
        return env;
    }

private:
    test_support::TempDir dir_;
};

// Without capabilities the probe plugins load and end the program: Qt's own
// options on the command line reach the application object.
TEST(ProbePlugins, QtsOptionsReachTheApplication) {
    REQUIRE_ROOT();
    Copy copy;
    Start start;
    start.env = copy.Environment();
    start.args = {"-platform", "offscreen", "-style", "rigsetprobe"};
    start.own_network = true;
    const Outcome run = RunProgram(copy.program(), start, copy.home());
    EXPECT_EQ(run.status, 0) << run.err;
    const Records records = ReadRecords(copy.probe_file());
    EXPECT_TRUE(records.threads.count("style load"));
    EXPECT_TRUE(records.threads.count("style event"));
    EXPECT_EQ(records.platform.count("style") ? records.platform.at("style") : "", "offscreen");
    EXPECT_EQ(run.err.find(kDropLine), std::string::npos) << run.err;
}

TEST(FileCapabilities, AnUnprivilegedUserRunsNoPluginWithACapability) {
    REQUIRE_ROOT();
    const std::string kFull = [] {
        std::istringstream status(test_support::ReadFile("/proc/self/status"));
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("CapBnd:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 7));
        return std::string();
    }();
    struct Case {
        const char* name;
        const char* caps;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::vector<std::string> plugins;  // the probe plugins that must load
        std::string bounding;              // the bounding set they find
    };
    const Case cases[] = {
        {"a png plugin on QT_PLUGIN_PATH",
         "cap_net_admin,cap_net_raw+ep",
         {},
         {{"QT_QPA_PLATFORM", "offscreen"}},
         {"image"},
         kFull},
        {"-style and -platform",
         "cap_net_admin,cap_net_raw+ep",
         {"-platform", "offscreen", "-style", "rigsetprobe"},
         {},
         {"image", "style"},
         kFull},
        {"QT_STYLE_OVERRIDE",
         "cap_net_admin,cap_net_raw+ep",
         {},
         {{"QT_QPA_PLATFORM", "offscreen"}, {"QT_STYLE_OVERRIDE", "rigsetprobe"}},
         {"image", "style"},
         kFull},
        // With CAP_SETPCAP the bounding set keeps only what the network
        // helper gains from its own file capabilities.
        {"CAP_SETPCAP too",
         "cap_net_admin,cap_net_raw,cap_setpcap+ep",
         {},
         {{"QT_QPA_PLATFORM", "offscreen"}},
         {"image"},
         "0000000000003000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy copy;
        ASSERT_TRUE(test_support::RunProgram({"setcap", c.caps, copy.program().string()}))
            << "setcap (libcap2-bin) failed";
        Start start;
        start.env = copy.Environment(true);
        start.env.insert(c.env.begin(), c.env.end());
        start.args = c.args;
        start.own_user = false;
        start.uid = kNobody;
        start.own_network = true;
        start.view = copy.dir();
        const Outcome run = RunProgram(copy.Seen(copy.program()), start, copy.home());
        EXPECT_EQ(run.status, 0) << run.err;
        // Said once, on standard error.
        const std::size_t said = run.err.find(kDropLine);
        EXPECT_NE(said, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(kDropLine, said + 1), std::string::npos) << run.err;

        const Records records = ReadRecords(copy.probe_file());
        for (const std::string& plugin : c.plugins) {
            for (const char* moment : {"load", "event"}) {
                const std::string key = plugin + " " + moment;
                SCOPED_TRACE(key);
                ASSERT_TRUE(records.threads.count(key)) << test_support::ReadFile(copy.probe_file());
                for (const ThreadSets& sets : records.threads.at(key)) {
                    EXPECT_EQ(sets.eff, "0000000000000000");
                    EXPECT_EQ(sets.prm, "0000000000000000");
                    EXPECT_EQ(sets.inh, "0000000000000000");
                    EXPECT_EQ(sets.amb, "0000000000000000");
                    EXPECT_EQ(sets.bnd, c.bounding);
                }
            }
            EXPECT_EQ(records.platform.count(plugin) ? records.platform.at(plugin) : "", "offscreen");
        }
    }
}

}  // namespace
